// The board the game names (tegularis --board URL, or the address the build was given):
// its address checked, and the address of its page for one goal, with a run to send. The
// game opens that page in the browser and nothing more: it never reaches the board itself.
#pragma once

#include <string>
#include <string_view>

// What is wrong with `url` as a board's address, in a few words; empty when it will do:
// http:// or https:// and a host, printable ASCII only (no spaces, no control characters),
// and no query or fragment (the page's own fragment follows it).
std::string board_url_problem(std::string_view url);

// The board's page for goal `goal_id`, offering to send the run whose code is `code`: the
// board's address with exactly one slash at its end, then "#send=CODE&goal=N". The
// characters of a run code travel as they are; any other is escaped as %XX.
std::string board_page_address(std::string_view board, std::string_view code, int goal_id);
