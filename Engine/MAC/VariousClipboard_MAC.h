// The system clipboard (SDL's; the video subsystem must be up). Texts are
// engine text (Latin-1), converted to and from UTF-8 here.
#pragma once

// A null text logs "Invalid parameters" and fails; an empty text fails quietly.
char VariousCopyClipboardFromString_MAC(const char* text);
// Fills the buffer (cut to size - 1) with the clipboard's text, or "" when
// there is none; a null buffer or a size below 2 fails.
char VariousPasteClipboardToString_MAC(char* buffer, int size);
