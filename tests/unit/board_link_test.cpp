// The address of a board's page for a run: the board's address with one slash at its end,
// the code as it is (escaped where it holds anything a code does not), the goal's number.
#include <gtest/gtest.h>

#include "shell/board_link.h"

namespace {

struct AddressCase {
    const char* board;
    const char* code;
    int goal;
    const char* address;
};

const AddressCase ADDRESS_CASES[] = {
    {"https://board.example", "tgr1:AbC-_09", 0, "https://board.example/#send=tgr1:AbC-_09&goal=0"},
    {"https://board.example/", "tgr1:x", 19, "https://board.example/#send=tgr1:x&goal=19"},
    {"http://127.0.0.1:8080/b///", "tgr1:x", 7, "http://127.0.0.1:8080/b/#send=tgr1:x&goal=7"},
    // Never from run_code, but never able to end the fragment's field or add one either.
    {"https://board.example", "tgr1:a&goal=3#b c%/é", 1,
     "https://board.example/#send=tgr1:a%26goal%3D3%23b%20c%25%2F%C3%A9&goal=1"},
};

TEST(BoardLink, ThePagesAddressForARun) {
    for (const AddressCase& c : ADDRESS_CASES) {
        EXPECT_EQ(board_page_address(c.board, c.code, c.goal), c.address) << c.board << " " << c.code;
        EXPECT_EQ(board_url_problem(c.board), "") << c.board;
    }
}

}  // namespace
