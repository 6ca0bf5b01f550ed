// SPDX-License-Identifier: GPL-3.0-or-later
// The door a reader closes behind itself before it reads any file: from then
// on it may use what it holds (the file it is handed, its socket, its
// memory, its threads) and nothing else. No file can be opened or created,
// no program run, no other process touched and no limit raised: a system
// call outside the list fails, so that a decoder taken over by a file can
// reach neither the user's files nor the program.
#pragma once

#include <string>

// Closes the door (no new privileges, then a filter of system calls from
// libseccomp). Returns what went wrong; empty when the door is closed.
std::string closeTheDoor();
