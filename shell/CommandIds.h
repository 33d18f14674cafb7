#pragma once
// The command identifiers of the main program's menu and tool bar. They keep the numbers the
// program has always had, because help contexts are derived from them (0x10000 + id). The menu
// and tool-bar layouts name each item by its number (a numeric XRC name is taken as the id).
enum PexamonCommand {
    ID_FFT_DISPLAY = 32771,
    ID_WAVE_DISPLAY = 32772,
    ID_RECORD = 32773,
    ID_PAUSE = 32776,
    ID_PLAY = 32777,
    ID_STOP = 32779,
    ID_REWIND = 32780,
    ID_FORWARD = 32781,
    ID_SETTINGS = 32789,
    ID_WAVELET_DISPLAY = 32791,
    ID_WAVELET_FILTER = 32792,
    ID_FILE_INFO = 32793,
    ID_3D_DISPLAY = 32794,
    ID_CHART_DISPLAY = 32796,
    ID_FONT = 32798,
    ID_MONITOR = 32801,
    ID_HOLD_RESET = 32802,
    ID_LOOP_PLAY = 32803,
    ID_COPY_BITMAP = 32806,
    ID_COPY_PICTURE = 32807,
    ID_COPY_RANGE = 32808,
    ID_CHANNEL1 = 32813,
    ID_CHANNEL2 = 32814,
    ID_TIME_MARKER = 32815,
    ID_SPLIT = 32816,
    ID_SPECTRUM_TEXT = 32817,
    ID_AUTO_BLANK = 32818,
    ID_WAVE_DB_DISPLAY = 32840,
    ID_PAGE_SETUP = 57606,
    ID_PRINT = 57607,
    ID_PRINT_DIRECT = 57608,
    ID_PRINT_PREVIEW = 57609,
};

// The application's and the main frame's own commands.
enum PexamonAppCommand {
    ID_RECORD_LEVEL = 32810,
    ID_PLAY_LEVEL = 32811,
    ID_SELECT_SOUND_CARD = 32819,
    ID_FILE_SAVE_AS = 32820,
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_FILE10 = 57625,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_INDEX = 57666,
    ID_HELP_FINDER = 57667,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_DEFAULT_HELP = 57671,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

// The bars and the slider.
enum PexamonBar {
    AFX_IDW_TOOLBAR = 0xE800,
    AFX_IDW_STATUS_BAR = 0xE801,
    IDW_SLIDER_BAR = 103,
    IDC_POSITION_SLIDER = 102,
};
