// The game's texture buttons: one row each, in definition order. This table
// is the one source of the rectangles: the program registers it and
// tools/gen_buttons.py reads it to paint "Buttons.png".
//
// HEARTS_TEXBUT(id, standard number or -1, enumerator name,
//               normal, active, pressed, disabled,
//               H mode, H fraction, H size, V mode, V fraction, V size,
//               extra width, extra top, extra bottom,
//               colour normal, colour active, colour pressed, colour disabled)
// A state is R(left, top, right, bottom) or N (none); a colour is
// C(r, g, b, a) or NC (none).
// clang-format off
HEARTS_TEXBUT("ArrowL", -1, "", R(0.007, 0.635, 0.124, 0.875), R(0.127, 0.627, 0.249, 0.874), R(0.251, 0.628, 0.374, 0.875), R(0.376, 0.627, 0.498, 0.874), 0, 0, 0, 0, 0, 0, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("ArrowR", -1, "", R(0.124, 0.629, 0.002, 0.875), R(0.25, 0.628, 0.127, 0.874), R(0.374, 0.628, 0.251, 0.876), R(0.499, 0.627, 0.377, 0.873), 1, 0, 0, 0, 0, 0, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("Back1", -1, "", R(0.003, 0.003, 0.247, 0.247), N, N, N, 2, 0.09, 7, 2, 0.09, 7, 8, 4, 4, NC, NC, NC, NC)
HEARTS_TEXBUT("Back1NoHead", -1, "", R(0.003, 0.057, 0.247, 0.247), N, N, N, 2, 0.09, 7, 2, 0.09, 5, 8, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("Back2", -1, "", R(0.256, 0.001, 0.495, 0.249), N, N, N, 2, 0.18, 12, 2, 0.18, 12, 4, 2, 2, NC, NC, NC, NC)
HEARTS_TEXBUT("Back3", -1, "", R(0.002, 0.002, 0.248, 0.248), N, N, N, 2, 0.09, 5, 2, 0.09, 5, 4, 2, 2, C(0.597, 0.597, 0.597, 1), NC, NC, NC)
HEARTS_TEXBUT("Back4", -1, "", R(0.649, 0.774, 0.726, 0.851), N, N, N, 2, 0.4, 14, 2, 0.3, 12, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("Black", -1, "", R(0.649, 0.774, 0.726, 0.851), N, N, N, 2, 0.08, 3, 2, 0.09, 3, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("Black2", -1, "", R(0.661, 0.784, 0.711, 0.841), N, N, N, 1, 0, 0, 1, 0, 0, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("Box", -1, "", R(0.004, 0.004, 0.245, 0.245), N, N, N, 2, 0.061, 3.2, 2, 0.065, 3, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("Close", -1, "", R(0.002, 0.376, 0.061, 0.435), R(0.002, 0.376, 0.061, 0.435), R(0.002, 0.376, 0.061, 0.435), R(0.002, 0.376, 0.061, 0.435), 1, 0.18, 13, 1, 0.2, 6, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("Heading", -1, "", R(0.001, 0.315, 0.249, 0.369), N, N, N, 2, 0.04, 3, 1, 0.18, 3, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("HorzLine", -1, "", R(0.784, 0.775, 0.843, 0.851), N, N, N, 1, 0.43, 19, 2, 0.03, 1, 0, 0, 0, C(1, 1, 1, 0.303), NC, NC, NC)
HEARTS_TEXBUT("Main", -1, "", R(0.752, 0.005, 0.998, 0.058), R(0.752, 0.068, 0.998, 0.12), R(0.752, 0.13, 0.998, 0.183), R(0.752, 0.192, 0.998, 0.246), 2, 0.11, 6, 2, 0.28, 4, 6, 1.75, 1.75, C(0.874, 0.874, 0.874, 1), NC, C(0.81, 0.81, 0.81, 1), NC)
HEARTS_TEXBUT("Panel", -1, "", R(0.501, 0.375, 0.749, 0.436), R(0.502, 0.313, 0.749, 0.374), R(0.501, 0.44, 0.749, 0.499), R(0.501, 0.375, 0.749, 0.436), 2, 0.04, 4, 2, 0.07, 2, 2, 1.8, 1.8, NC, NC, NC, C(0.475, 0.475, 0.475, 1))
HEARTS_TEXBUT("Start", -1, "", R(0.879, 0.752, 0.997, 0.87), N, N, N, 2, 0.12, 3, 0, 0, 0, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("Title", -1, "", R(0.001, 0.254, 0.249, 0.31), N, N, N, 2, 0.18, 12, 2, 0.25, 5, 4, 2, 2, NC, NC, NC, NC)
HEARTS_TEXBUT("TitleBack", -1, "", R(0.033, 0.022, 0.47, 0.447), N, N, N, 2, 0.13, 7, 2, 0.11, 4, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("TitleInv", -1, "", R(0.02, 0.311, 0.23, 0.251), N, N, N, 0, 0.04, 3, 0, 0, 0, 0.001, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("StdWinBack", 0, "MWIN_STD_TEX_WIN_BACK", R(0.001, 0.001, 0.249, 0.249), N, N, N, 2, 0.1, 6, 2, 0.14, 6, 4, 2, 2, NC, NC, NC, NC)
HEARTS_TEXBUT("StdWinTitle", 1, "MWIN_STD_TEX_WIN_TITLE", R(0.001, 0.318, 0.249, 0.369), N, N, N, 2, 0.04, 5, 2, 0.1, 3, 4, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("StdButtonHide", 2, "MWIN_STD_TEX_BUTTON_HIDE", R(0.001, 0.438, 0.249, 0.498), R(0.001, 0.438, 0.249, 0.498), R(0.001, 0.438, 0.249, 0.498), R(0.001, 0.438, 0.249, 0.498), 2, 0.09, 6, 0, 0, 0, 0, 0, 0, C(0.865, 0.865, 0.865, 1), NC, C(0.974, 0.962, 1, 1), C(0.452, 0.452, 0.452, 1))
HEARTS_TEXBUT("StdButtonBack", 3, "MWIN_STD_TEX_BUTTON_BACK", R(0.001, 0.001, 0.249, 0.249), N, N, N, 2, 0.09, 7, 2, 0.09, 7, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("StdLeftArrow", 5, "MWIN_STD_TEX_LEFT_ARROW", R(0.003, 0.255, 0.12, 0.37), R(0.003, 0.255, 0.12, 0.37), R(0.003, 0.255, 0.12, 0.37), R(0.003, 0.255, 0.12, 0.37), 1, 0, 0, 0, 0, 0, 0, 0, 0, C(0.829, 0.829, 0.829, 1), C(1, 1, 1, 1), C(0.846, 0.846, 0.846, 1), C(0.558, 0.558, 0.558, 1))
HEARTS_TEXBUT("StdRightArrow", 6, "MWIN_STD_TEX_RIGHT_ARROW", R(0.131, 0.255, 0.246, 0.37), R(0.131, 0.255, 0.246, 0.37), R(0.131, 0.255, 0.246, 0.37), R(0.131, 0.255, 0.246, 0.37), 1, 0, 0, 0, 0, 0, 0, 0, 0, C(0.883, 0.883, 0.883, 1), C(1, 1, 1, 1), C(0.892, 0.892, 0.892, 1), C(0.533, 0.533, 0.533, 1))
HEARTS_TEXBUT("StdUpArrow", 7, "MWIN_STD_TEX_UP_ARROW", R(0.751, 0.876, 0.874, 0.999), N, N, N, 0, 0, 0, 0, 0, 0, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("StdDownArrow", 8, "MWIN_STD_TEX_DOWN_ARROW", R(0.876, 0.876, 0.999, 0.999), N, N, N, 0, 0, 0, 0, 0, 0, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("StdScrollButton", 9, "MWIN_STD_TEX_SCROLL_BUTTON", R(0.506, 0.504, 0.619, 0.563), R(0.506, 0.504, 0.619, 0.563), R(0.506, 0.504, 0.619, 0.563), R(0.506, 0.504, 0.619, 0.563), 0, 0, 0, 0, 0, 0, 0, 0.5, 0.5, C(0.933, 0.933, 0.933, 1), NC, C(0.907, 0.907, 0.907, 1), C(0.716, 0.716, 0.716, 1))
HEARTS_TEXBUT("StdScrollBack", 10, "MWIN_STD_TEX_SCROLL_BACK", R(0.501, 0.128, 0.749, 0.184), N, N, R(0.501, 0.128, 0.749, 0.184), 2, 0.08, 6, 0, 0, 0, 2.5, 0.75, 0.75, NC, NC, NC, C(0.443, 0.443, 0.443, 1))
HEARTS_TEXBUT("StdVScrollButton", 11, "MWIN_STD_TEX_VSCROLL_BUTTON", R(0.628, 0.508, 0.682, 0.616), N, N, N, 0, 0, 0, 2, 0.15, 4, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("StdVScrollBack", 12, "MWIN_STD_TEX_VSCROLL_BACK", R(0.688, 0.507, 0.746, 0.747), N, N, N, 0, 0, 0, 2, 0.14, 13, 2, 0.65, 0.65, NC, NC, NC, NC)
HEARTS_TEXBUT("StdListOpenMain", 13, "MWIN_STD_TEX_LIST_OPEN_MAIN", R(0.001, 0.025, 0.249, 0.226), N, N, N, 2, 0.08, 4, 0, 0, 0, 4, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("StdListOpenTop", 14, "MWIN_STD_TEX_LIST_OPEN_TOP", R(0.001, 0.001, 0.249, 0.024), N, N, N, 2, 0.08, 4, 0, 0, 0, 4, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("StdListOpenBot", 15, "MWIN_STD_TEX_LIST_OPEN_BOT", R(0.001, 0.22, 0.249, 0.248), N, N, N, 2, 0.08, 4, 0, 0, 0, 4, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("StdListOpenSel", 16, "MWIN_STD_TEX_LIST_OPEN_SEL", R(0.501, 0.445, 0.749, 0.494), N, N, N, 2, 0.08, 4, 0, 0, 0, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("StdCheckButton", 17, "MWIN_STD_TEX_CHECK_BUTTON", R(0.561, 0.563, 0.625, 0.624), N, N, N, 0, 0, 0, 0, 0, 0, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("StdUnCheckButton", 18, "MWIN_STD_TEX_UNCHECK_BUTTON", R(0.499, 0.563, 0.562, 0.624), N, N, N, 0, 0, 0, 0, 0, 0, 0, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("StdTabPanelHeading", 19, "MWIN_STD_TEX_TABPANEL_HEADING", R(0.015, 0.267, 0.234, 0.296), R(0.015, 0.267, 0.234, 0.296), R(0.015, 0.267, 0.234, 0.296), R(0.015, 0.267, 0.234, 0.296), 2, 0.18, 12, 0, 0, 0, 4, 0, 0, NC, NC, NC, C(0.69, 0.69, 0.69, 1))
HEARTS_TEXBUT("StdTabPanelVertDiv", 20, "MWIN_STD_TEX_TABPANEL_VERT_DIV", R(0.691, 0.508, 0.743, 0.745), N, N, N, 0, 0, 0, 1, 0.21, 4, 0, 0, 0, C(1, 1, 1, 0.339), NC, NC, NC)
HEARTS_TEXBUT("StdTabPanelRowBack1", 21, "MWIN_STD_TEX_TABPANEL_ROW_BACK_1", R(0.501, 0.32, 0.749, 0.369), N, N, N, 2, 0.18, 12, 0, 0, 0, 4, 0, 0, C(0.545, 0.545, 0.545, 1), NC, NC, NC)
HEARTS_TEXBUT("StdTabPanelRowBack2", 22, "MWIN_STD_TEX_TABPANEL_ROW_BACK_2", R(0.501, 0.258, 0.749, 0.305), N, N, N, 2, 0.18, 12, 0, 0, 0, 4, 0, 0, C(0.727, 0.727, 0.727, 1), NC, NC, NC)
HEARTS_TEXBUT("StdTabPanelRowSel", 23, "MWIN_STD_TEX_TABPANEL_ROW_SEL", R(0.501, 0.317, 0.749, 0.37), N, N, N, 2, 0.18, 12, 0, 0, 0, 4, 0, 0, C(1, 1, 1, 1), NC, NC, NC)
HEARTS_TEXBUT("StdTabPanelRowEmpty", 24, "MWIN_STD_TEX_TABPANEL_ROW_EMPTY", R(0.02, 0.027, 0.212, 0.089), N, N, N, 2, 0.18, 12, 0, 0, 0, 4, 0, 0, C(0.379, 0.379, 0.379, 1), NC, NC, NC)
HEARTS_TEXBUT("StdBackHeading", 25, "MWIN_STD_TEX_BACK_HEADING", R(0.001, 0.313, 0.249, 0.369), N, N, N, 2, 0.04, 3, 2, 0.18, 3, 4.025, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("StdBackMain", 26, "MWIN_STD_TEX_BACK_MAIN", R(0, 0.057, 0.249, 0.246), N, N, N, 2, 0.18, 12, 2, 0.24, 11, 4.011, 0, 0, NC, NC, NC, NC)
HEARTS_TEXBUT("StdPushButton", 27, "MWIN_STD_TEX_PUSH_BUTTON", R(0.752, 0.005, 0.998, 0.058), R(0.752, 0.068, 0.998, 0.12), R(0.752, 0.13, 0.998, 0.183), R(0.752, 0.192, 0.998, 0.246), 2, 0.11, 6, 2, 0.28, 4, 6, 1.75, 1.75, C(0.874, 0.874, 0.874, 1), NC, C(0.81, 0.81, 0.81, 1), NC)
HEARTS_TEXBUT("StdTextEdit", 28, "MWIN_STD_TEX_TEXT_EDIT", R(0.503, 0.25, 0.746, 0.311), R(0.503, 0.25, 0.746, 0.311), R(0.503, 0.312, 0.746, 0.374), R(0.503, 0.25, 0.746, 0.311), 2, 0.04, 5, 2, 0.14, 5, 0, 2, 2, C(0.837, 0.837, 0.837, 1), C(1, 1, 1, 1), NC, C(0.625, 0.625, 0.625, 1))
HEARTS_TEXBUT("StdChoice", 29, "MWIN_STD_TEX_CHOICE", R(0.503, 0.377, 0.746, 0.436), R(0.503, 0.377, 0.746, 0.436), R(0.503, 0.439, 0.746, 0.498), R(0.503, 0.377, 0.746, 0.436), 2, 0.08, 8, 0, 0, 0, 2, 1.05, 1.05, NC, C(0.925, 0.925, 0.925, 1), NC, C(0.543, 0.543, 0.543, 1))
HEARTS_TEXBUT("StdPanel", 30, "MWIN_STD_TEX_PANEL", R(0.503, 0.379, 0.746, 0.433), R(0.503, 0.442, 0.746, 0.496), R(0.503, 0.442, 0.746, 0.496), R(0.503, 0.379, 0.746, 0.433), 2, 0.09, 6, 1, 0.18, 3, 2, 1.8, 1.8, NC, NC, NC, C(0.475, 0.475, 0.475, 1))
HEARTS_TEXBUT("StdBlack", 31, "MWIN_STD_TEX_BLACK", R(0.649, 0.774, 0.726, 0.851), N, N, N, 2, 0.08, 3, 2, 0.08, 3, 3.2, 2, 2, NC, NC, NC, NC)
HEARTS_TEXBUT("StdWhite", 32, "MWIN_STD_TEX_WHITE", R(0.774, 0.774, 0.851, 0.851), N, N, N, 2, 0.08, 3, 2, 0.08, 3, 3.2, 2, 2, NC, NC, NC, NC)
// clang-format on
