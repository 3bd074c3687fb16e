// The file work of the entry operations: exclusive creation, renames that never replace, copies
// that drop links, and the Trash. Paths are canonical: each is opened beneath its folder with no
// symbolic link followed, and a link met (the tree changed since the check) fails with ELOOP.
#pragma once

#include <string>

#include "core/result.hpp"

namespace app_lib::ruvo {

// Creates an empty file that must not exist yet (0666 less the file-creation mask).
// Error: "createFailed: " + system error text ("File exists" when it appeared meanwhile).
Status create_empty_file(const std::string& path);

// Creates one folder (0777 less the mask). Error: "createFailed: " + system error text.
Status create_folder(const std::string& path);

// Renames without replacing an entry that appeared at the target; where the file system cannot
// rename that way, checks for the target and renames plainly. Error: "moveFailed: " + text.
Status rename_entry(const std::string& source, const std::string& target);

// Copies an entry to a target that does not exist: folders by level, regular files with their
// content and permission bits (created exclusively, their holes kept), links left out. The first failure ends the
// copy with "copyFailed: " + system error text, keeping what was copied.
Status copy_recursive(const std::string& source, const std::string& target);

// Moves an entry to the freedesktop Trash; never deletes it for good. The entry's folder is checked
// just before, no link followed; GIO then takes the entry by its path.
// Error: "deleteFailed: " + an English text naming no path.
Status move_to_trash(const std::string& path);

}  // namespace app_lib::ruvo
