// The folder of the player's records: the few file operations the records need, with one
// implementation for the system's files (Linux, Windows, the tests) and one for the page.
// Every write makes a new file whole (a temporary file in the same folder, flushed, then
// renamed to a name no file has), so a crash mid-write leaves every old record whole and two
// copies of the game writing at once never overwrite each other.
#pragma once

#include <string>
#include <vector>

// Uses `folder` from now on (created when missing), and removes the temporary files that a
// copy of the game killed mid-write left there more than a day ago. False, with the reason,
// when it cannot be made or read; the records are then off.
bool record_files_open(const std::string& folder, std::string& error);
bool record_files_ready();
// The names of the files in the folder (not its temporary ones), in any order.
bool record_files_list(std::vector<std::string>& names, std::string& error);
bool record_file_read(const std::string& name, std::string& text, std::string& error);
// Writes a new file `name` whole. False, with the reason, when it exists or cannot be written
// (a full or read-only disk); nothing is left behind then.
bool record_file_write(const std::string& name, const std::string& text, std::string& error);
// Removes a file the records no longer need (a run a better one replaced).
bool record_file_remove(const std::string& name);
// Moves a file the records cannot read out of the way, under a new name that keeps its own
// (NAME.unreadable, NAME.unreadable-2, ...). Returns where it went ("" when it could not move).
std::string record_file_set_aside(const std::string& name);
// Where a file of the folder is, for messages.
std::string record_file_path(const std::string& name);
