// The table-look screens in the game: the board sets 'mSET', the board editor
// 'mSED', the cameras 'mCAM' and the lights 'mLIG' of the shared modules'
// registrar. The game's screen set installs them once: the controllers go
// into the registrar's slots over the table's board sets, their hooks reach
// the game (stage, lights, cameras, clear colour, the board-only drawing,
// leaving the options, going to a screen), and the Boards, Cameras and Lights
// categories of the options screen host them as pages. At the table the
// game's menu starts them as screens of their own. Main thread only.
#pragma once

class Game;
class ModulesScreens;
class OptionsCC;
struct OptionsGameHooks;

// options_hooks: the options screen's hooks, which learn to close and forget
// the board editor when it stands in the Boards page.
void HeartsSetupBoardScreens(Game* game, ModulesScreens* modules, OptionsCC* options,
                             OptionsGameHooks* options_hooks);
