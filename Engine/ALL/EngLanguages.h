// Languages and text lookup. Every shown text is looked up by a token in the
// language files: one file per language ("<English name>.txt") in each texts
// folder ("./Texts", "CommonTexts", "CardsTexts"), lines of token "=" text,
// read through TextFile. A text splits into sub-texts at single '#'
// characters; "##" is a '#', backslash-n a line feed. Lookups never fail
// hard: a missing text gives "" (with a message) or the caller's default.
// Returned texts point into the lists and stay valid until the current
// language changes or the lists are freed. Main thread only.
#pragma once

#include "EngTypes.h"

extern eint el_cur_lang;
extern char el_setup;  // 0 not set up, 1 languages found, 2 texts loaded

char EngLanguagesInit(const char* folder, const char* default_name, char english_only);
char EngLanguagesInitWithCommonTexts(const char* default_name, char english_only);
char EngLanguagesInitAddExtraTextsPath(const char* folder);
char EngLanguagesInitAddCommonTextsPath();
char EngLanguagesInitAddCardsTextsPath();
char EngLanguagesAddTextsPath(const char* folder);
char EngLanguagesInitFinished();
void EngLanguagesExit();

char EngLanguagesIsSetup();
eint EngLanguagesGetNumberOfLanguages();
const char* EngLanguagesGetLanguageNameInEnglish(eint index);
const char* EngLanguagesGetLanguageNameInEnglishAnsi(eint index);
const char* EngLanguagesGetLanguageNameNative(eint index);
const char* EngLanguagesGetLanguageCountryFlagCode(eint index);
const char* EngLanguagesGetCurrentLanguageNameInEnglish();
const char* EngLanguagesGetCurrentLanguageNameInEnglishAnsi();
const char* EngLanguagesGetCurrentLanguageNameNative();
const char* EngLanguagesGetCurrentLanguageFlagCode();
eint EngLanguagesGetCurrentLanguageNumber();
char EngLanguagesSetCurrentLanguage(eint index);
char EngLanguagesSetCurrentLanguage(const char* name_in_english);
char EngLangIsCurrentLangEnglish();
char EngLangCheckIfCurrentLangEnglish();
char EngLanguagesSetLangNameStringToEnglish(char* name, char only_if_empty, char warn_if_empty);

// The token's index in the current list, or -1. With report, a token missing
// from a translation is taken from English.
eint EngLanguagesGetTokenNumForToken(const char* token, eint sub_text, char report);
eint EngLanguagesGetTokenNumForToken(const char* token, char report);
char EngLangTokenExists(const char* token);
char EngLangTokenExists(const char* token, eint sub_text);
const char* EngLanguagesGetString(const char* token);
const char* EngLanguagesGetString(const char* token, eint sub_text);
// The token's first sub-text, or the default (no message) when it is missing.
const char* EngLanguagesGetStringIfExists(const char* token, const char* default_text);
const char* EngLanguagesGetString(eint token_index);
const char* EngLanguagesGetString(eint token_index, eint sub_text);
eint EngLanguagesGetNumTokensForCurrentLanguage();
const char* EngLanguagesGetTokenAtPos(eint index);
const char* EngLanguagesGetTextAtPos(eint index);
eint EngLanguagesGetTokenNumAndNumSubTextsForToken(const char* token, eint* num_sub_texts);
eint EngLanguagesGetTokenNumThatMatchesText(const char* text, char exact_only, char report,
                                            eint start_index);

// The token's text with the first "%1" (and "%2", "%3") replaced.
char EngLanguagesSetStringFromTokenWithArg(const char* token, const char* arg1, char* dest,
                                           eint size);
char EngLanguagesSetStringFromTokenWith2Args(const char* token, const char* arg1, const char* arg2,
                                             char* dest, eint size);
char EngLanguagesSetStringFromTokenWith3Args(const char* token, const char* arg1, const char* arg2,
                                             const char* arg3, char* dest, eint size);
// The same in a new heap text (free with EngFree), or null.
char* EngLanguagesAllocAndSetStringFromTokenWithArg(const char* token, const char* arg1);
char* EngLanguagesAllocAndSetStringFromTokenWith2Args(const char* token, const char* arg1,
                                                      const char* arg2);
char* EngLanguagesAllocAndSetStringFromTokenWith3Args(const char* token, const char* arg1,
                                                      const char* arg2, const char* arg3);

// Appends token=text to the first folder's English file and reloads; the
// token's index or -1.
eint EngLanguagesAddTokenAndTextToAppTexts(const char* token, const char* text);
// A new heap text (free with EngFree): CRs dropped, line feeds as backslash-n.
char* EngLangChangeNewLinesToSlashNsInString(const char* text);
// Reports missing, extra and duplicate texts of the current language to the log.
void EngLangCheckTranslation();
