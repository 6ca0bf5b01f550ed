// SPDX-License-Identifier: GPL-3.0-or-later
// The ids of the main window's commands: its menu items and its tools (a
// tool has its item's id). Here rather than with the window, so that a dialog
// or a panel can name a command without the shell.
#pragma once

namespace CommandIds
{
enum
{
    ID_HELP = 6001,
    ID_FEEDBACK = 6002,
    ID_CHECK_FOR_UPDATE = 6003,
    ID_WELCOME = 6004,
    ID_NEW_WORKSPACE = 6005,
    ID_SAVE = 6006,
    ID_SAVE_AS = 6007,
    ID_OPEN = 6008,
    ID_CLOSE = 6009,
    ID_ADD_FOLDER = 6010,
    ID_ADD_IMAGES = 6011,
    ID_REMOVE_IMAGES = 6014,
    ID_CLEAR_QUEUE = 6015,
    ID_IMPORT_JOB_LIST = 6016,
    ID_EXPORT_JOB_LIST = 6017,
    ID_CLEAR_RECENT_WORKSPACES = 6018,
    ID_CLEAR_RECENT_JOB_LISTS = 6019,
    ID_ADD_JOBS = 6020,
    ID_ADD_JOBS_ABOVE = 6021,
    ID_ADD_JOBS_BELOW = 6022,
    ID_MOVE_JOB_UP = 6023,
    ID_MOVE_JOB_DOWN = 6024,
    ID_RESET_JOB = 6025,
    ID_RESET_ALL_JOBS = 6026,
    ID_REMOVE_JOB = 6027,
    ID_CLEAR_JOB_LIST = 6028,
    ID_CLONE_JOB = 6029,
    ID_PRESET_MANAGER = 6030,
    ID_ENABLE_PREVIEWER = 6031,
    ID_PREVIEW_FINAL_BEFORE = 6032,
    ID_PREVIEW_FINAL_AFTER = 6033,
    ID_ENABLE_HISTOGRAM = 6034,
    ID_HQ_PREVIEWER = 6035,
    ID_MONITOR_FOLDER = 6036,
    ID_PROCESS_IMAGES = 6037
};
} // namespace CommandIds
