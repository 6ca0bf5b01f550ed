// SPDX-License-Identifier: GPL-3.0-or-later
// Files the program writes for the user are replaced atomically: the content
// goes to a temporary file in the target's folder, is synced to disk, takes
// the old file's mode and is renamed over the target only when every step
// succeeded. A failed write leaves the old file as it was.
#pragma once

#include <functional>
#include <string>

class wxOutputStream;

// Writes the content through the producer, which returns false when it could
// not produce all of it. On failure, error (when given) receives a short
// description and the target is untouched.
bool writeFileAtomically(const std::string& path, const std::function<bool(wxOutputStream&)>& producer,
                         std::string* error = nullptr);

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error = nullptr);

// The replacement itself: fill writes the temporary file, given its open
// descriptor and its path (which ends with suffix, so that a writer choosing
// the format by extension sees the target's), and returns an empty text on
// success, else what failed.
bool replaceFileAtomically(const std::string& path, const std::string& suffix,
                           const std::function<std::string(int fd, const std::string& temporaryPath)>& fill,
                           std::string* error = nullptr);

// As replaceFileAtomically, but a file at the path, however late it
// appeared, is never replaced: then false with *exists set.
bool writeNewFileAtomically(const std::string& path, const std::string& suffix,
                            const std::function<std::string(int fd, const std::string& temporaryPath)>& fill,
                            bool* exists, std::string* error = nullptr);

// A copy of source at target, written through a temporary file beside the
// target, so that a failed copy leaves no part of a file there and a
// replaced file stays whole until the copy is. Without overwrite an existing
// target is never replaced, also when it appears while the copy is made.
bool copyFileAtomically(const std::string& source, const std::string& target, bool overwrite,
                        std::string* error = nullptr);

// Renames source to target; onto another file system it copies as above and
// removes the source only once the copy is in place. A failure at any step
// leaves the source, and whatever was at the target, as they were. Without
// overwrite an existing target is never replaced.
bool moveFileAtomically(const std::string& source, const std::string& target, bool overwrite,
                        std::string* error = nullptr);

// Makes the folder that the path lies in, with every folder above it that is
// missing, as the writers of results and copies do. On failure *error (when
// given) tells which folder could not be made and why.
bool makeFolderOf(const std::string& path, std::string* error = nullptr);

// Removes the file (a link itself, never what it leads to); on failure
// *error (when given) tells why.
bool removeFile(const std::string& path, std::string* error = nullptr);

// Removes what killed writes of ours left in the folder: regular files of
// this user under a name that only our temporary files take (".quorin-",
// random letters and their check, perhaps an extension), older than this
// process, that no write of any process holds (a write holds its temporary
// file locked) and that no run of this process knows as an input or a
// result. Nothing else is touched. Every replacement does this once per folder and process; the
// application calls it at start-up for the folders it writes to on its own.
// Returns how many files were removed.
int removeStaleTemporaryFiles(const std::string& folder);
