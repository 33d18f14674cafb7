#pragma once
// The command identifiers of the main program's menu and tool bar. They keep the numbers the
// program has always had, because help contexts are derived from them (0x10000 + number); wx
// takes menu ids below 32767 only, so each command's id is its number less kCommandIdOffset
// (CommandNumber adds it back). The menu and tool-bar layouts name each item by its id (a numeric
// XRC name is taken as the id itself).
constexpr int kCommandIdOffset = 0x8000;
constexpr int CommandNumber(int id)
{
    return id + kCommandIdOffset;
}

enum PexamonCommand {
    ID_FFT_DISPLAY = 32771 - kCommandIdOffset,
    ID_WAVE_DISPLAY = 32772 - kCommandIdOffset,
    ID_RECORD = 32773 - kCommandIdOffset,
    ID_PAUSE = 32776 - kCommandIdOffset,
    ID_PLAY = 32777 - kCommandIdOffset,
    ID_STOP = 32779 - kCommandIdOffset,
    ID_REWIND = 32780 - kCommandIdOffset,
    ID_FORWARD = 32781 - kCommandIdOffset,
    ID_SETTINGS = 32789 - kCommandIdOffset,
    ID_WAVELET_DISPLAY = 32791 - kCommandIdOffset,
    ID_WAVELET_FILTER = 32792 - kCommandIdOffset,
    ID_FILE_INFO = 32793 - kCommandIdOffset,
    ID_3D_DISPLAY = 32794 - kCommandIdOffset,
    ID_CHART_DISPLAY = 32796 - kCommandIdOffset,
    ID_FONT = 32798 - kCommandIdOffset,
    ID_MONITOR = 32801 - kCommandIdOffset,
    ID_HOLD_RESET = 32802 - kCommandIdOffset,
    ID_LOOP_PLAY = 32803 - kCommandIdOffset,
    ID_COPY_BITMAP = 32806 - kCommandIdOffset,
    ID_COPY_PICTURE = 32807 - kCommandIdOffset,
    ID_COPY_RANGE = 32808 - kCommandIdOffset,
    ID_CHANNEL1 = 32813 - kCommandIdOffset,
    ID_CHANNEL2 = 32814 - kCommandIdOffset,
    ID_TIME_MARKER = 32815 - kCommandIdOffset,
    ID_SPLIT = 32816 - kCommandIdOffset,
    ID_SPECTRUM_TEXT = 32817 - kCommandIdOffset,
    ID_AUTO_BLANK = 32818 - kCommandIdOffset,
    ID_WAVE_DB_DISPLAY = 32840 - kCommandIdOffset,
    ID_PAGE_SETUP = 57606 - kCommandIdOffset,
    ID_PRINT = 57607 - kCommandIdOffset,
    ID_PRINT_DIRECT = 57608 - kCommandIdOffset,
    ID_PRINT_PREVIEW = 57609 - kCommandIdOffset,
};

// The application's and the main frame's own commands.
enum PexamonAppCommand {
    ID_RECORD_LEVEL = 32810 - kCommandIdOffset,
    ID_PLAY_LEVEL = 32811 - kCommandIdOffset,
    ID_SELECT_SOUND_CARD = 32819 - kCommandIdOffset,
    ID_FILE_SAVE_AS = 32820 - kCommandIdOffset,
    ID_FILE_NEW = 57600 - kCommandIdOffset,
    ID_FILE_OPEN = 57601 - kCommandIdOffset,
    ID_FILE_MRU_FILE1 = 57616 - kCommandIdOffset,
    ID_FILE_MRU_FILE10 = 57625 - kCommandIdOffset,
    ID_APP_ABOUT = 57664 - kCommandIdOffset,
    ID_APP_EXIT = 57665 - kCommandIdOffset,
    ID_HELP_INDEX = 57666 - kCommandIdOffset,
    ID_HELP_FINDER = 57667 - kCommandIdOffset,
    ID_CONTEXT_HELP = 57669 - kCommandIdOffset,
    ID_HELP = 57670 - kCommandIdOffset,
    ID_DEFAULT_HELP = 57671 - kCommandIdOffset,
    ID_VIEW_TOOLBAR = 59392 - kCommandIdOffset,
    ID_VIEW_STATUS_BAR = 59393 - kCommandIdOffset,
};

// The bars and the slider (window ids too stop below 32767; the bars' numbers are 0xE800, 0xE801).
enum PexamonBar {
    AFX_IDW_TOOLBAR = 0xE800 - kCommandIdOffset,
    AFX_IDW_STATUS_BAR = 0xE801 - kCommandIdOffset,
    IDW_SLIDER_BAR = 103,
    IDC_POSITION_SLIDER = 102,
};
