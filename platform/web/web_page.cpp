/*
 * Carries calls from the C++ program to the page's script and brings the answers back. Each
 * function of the namespace converts its arguments to what JavaScript can take (flags as int,
 * 64-bit counts as double, strings as UTF-8 pointers) and calls one EM_JS import. The EM_ASYNC_JS
 * imports also suspend the C++ stack until a promise settles; meanwhile the page handles events
 * and may call exported functions, so shared state can have changed when they return.
 */
#include "platform/web/web_page.h"

#include <cstdlib>
#include <emscripten/emscripten.h>

// The bodies only call into ca32kPage, defined by web_page.js in the same script (JavaScript
// operators would not survive clang-format).
EM_JS(void, ca32k_page_write_console, (const char* text), { ca32kPage.write(UTF8ToString(text)); });
EM_JS(void, ca32k_page_erase_console_character, (), { ca32kPage.eraseLastCharacter(); });
EM_JS(int, ca32k_page_show_screen, (int width, int height),
      { return ca32kPage.showScreen(width, height) ? 1 : 0; });
EM_JS(void, ca32k_page_show_console, (), { ca32kPage.showConsole(); });
// The script receives the picture as an address in the program's memory, not as an array.
EM_JS(void, ca32k_page_present, (const void* rgba, int width, int height, double sweeps),
      { ca32kPage.present(rgba, width, height, sweeps); });
EM_JS(void, ca32k_page_show_held, (int held), { ca32kPage.showHeld(held != 0); });
// The script has to return the address of a NUL-terminated block from the C heap, or null, because
// query() below frees it.
EM_JS(char*, ca32k_page_query, (const char* name), { return ca32kPage.query(UTF8ToString(name)); });
// UTF8ToString makes JavaScript copies, so the script may keep the texts after the C++ strings are
// gone.
EM_JS(void, ca32k_page_show_recipe,
      (double generation, const char* args, const char* keys, const char* command,
       const char* why_not),
      {
          ca32kPage.showRecipe(generation, UTF8ToString(args), UTF8ToString(keys),
                               UTF8ToString(command), UTF8ToString(why_not));
      });
EM_JS(void, ca32k_page_hide_recipe, (), { ca32kPage.hideRecipe(); });
EM_JS(int, ca32k_page_recipe_shown, (), { return ca32kPage.recipeShown() ? 1 : 0; });
EM_JS(void, ca32k_page_record_sweeps, (double sweeps), { ca32kPage.recordSweeps(sweeps); });
EM_JS(int, ca32k_page_hidden, (), { return ca32kPage.hidden() ? 1 : 0; });
EM_JS(double, ca32k_page_now_ms, (), { return performance.now(); });
EM_ASYNC_JS(void, ca32k_page_yield, (), { await ca32kPage.yieldToPage(); });
EM_ASYNC_JS(void, ca32k_page_wait_for_input, (), { await ca32kPage.nextInput(); });
// One import serves both timed waits; or_refresh tells the script whether a display refresh ends
// the wait too.
EM_ASYNC_JS(void, ca32k_page_wait_for_input_until, (double most_ms, int or_refresh),
            { await ca32kPage.nextInputWithin(most_ms, or_refresh != 0); });
EM_JS(double, ca32k_page_refresh_interval_ms, (), { return ca32kPage.refreshInterval(); });
EM_JS(void, ca32k_page_show_end, (int code), { ca32kPage.showEnd(code); });
EM_ASYNC_JS(void, ca32k_page_halt, (), { await ca32kPage.never(); });

namespace ca32k::page {

void write_console(const char* text) {
    ca32k_page_write_console(text);
}

void erase_console_character() {
    ca32k_page_erase_console_character();
}

bool show_screen(int width, int height) {
    return ca32k_page_show_screen(width, height) != 0;
}

void show_console() {
    ca32k_page_show_console();
}

// A double holds whole numbers exactly up to 2^53, far more sweeps than a run completes.
void present(const std::uint32_t* rgba, int width, int height, std::uint64_t sweeps) {
    ca32k_page_present(rgba, width, height, static_cast<double>(sweeps));
}

void show_held(bool held) {
    ca32k_page_show_held(held ? 1 : 0);
}

// The text is copied before the block is freed, so the caller owns an ordinary string. A null
// answer becomes nullopt, which keeps a parameter that is absent apart from one that is present
// but empty.
std::optional<std::string> query(const char* name) {
    char* value = ca32k_page_query(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string text = value;
    std::free(value);
    return text;
}

void show_recipe(std::uint64_t generation, const std::string& args, const std::string& keys,
                 const std::string& command, const std::string& why_not) {
    ca32k_page_show_recipe(static_cast<double>(generation), args.c_str(), keys.c_str(),
                           command.c_str(), why_not.c_str());
}

void hide_recipe() {
    ca32k_page_hide_recipe();
}

bool recipe_shown() {
    return ca32k_page_recipe_shown() != 0;
}

void record_sweeps(std::uint64_t sweeps) {
    ca32k_page_record_sweeps(static_cast<double>(sweeps));
}

bool hidden() {
    return ca32k_page_hidden() != 0;
}

double now_ms() {
    return ca32k_page_now_ms();
}

void yield() {
    ca32k_page_yield();
}

void wait_for_input() {
    ca32k_page_wait_for_input();
}

void wait_for_input(double most_ms) {
    ca32k_page_wait_for_input_until(most_ms, 0);
}

void wait_for_refresh(double most_ms) {
    ca32k_page_wait_for_input_until(most_ms, 1);
}

double refresh_interval_ms() {
    return ca32k_page_refresh_interval_ms();
}

// The end has to be shown first, since nothing after the halt runs: no destructors and no exit
// handlers.
void end_program(int code) {
    ca32k_page_show_end(code);
    // The stack unwinds here and is never rewound: the program stops without an exception.
    ca32k_page_halt();
    // Holds only as long as the promise from ca32kPage.never() stays unsettled; going on past this
    // point would be undefined behaviour.
    __builtin_unreachable();
}

} // namespace ca32k::page
