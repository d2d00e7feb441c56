#!/usr/bin/env python3
"""Writes Resources/PVars.json, the table layout of the desktop.

Places are counted from the local player (0) clockwise: 1 on the left, 2
across (four seats) and then the right. Table units: the table plane runs
about -40..40 across and -26..26 deep under the default camera. Card-group
offsets are in card widths and heights from the seat's hand; plate offsets are
in table units; the 2D values are in the 640 x 480 virtual screen.
"""
import json
import os
import sys

# The local player's picture stands left of its name plate, at the right end
# of the local hand: with the picture on its plate the local hand lies this
# many table units left of the middle, so that the picture covers no card,
# while the plate and the played card keep their places. The "add_no_upic"
# and "add_no_pics" offsets put the hand back in the middle.
OWN_PIC_SHIFT_4 = 4.0
OWN_PIC_SHIFT_3 = 4.5
# The same shift in card widths (a card is about 5.67 table units wide at
# four seats, 5.33 at three), for the played card's offset from its hand.
OWN_PIC_CARDS_4 = 0.7
OWN_PIC_CARDS_3 = 0.84
# The won tricks go left with the hand, at three seats a little less (in card
# widths), clear of the left player's counted cards.
OWN_PIC_WON_3 = 0.3

# The seats around a table of four and of three.
HAND_4 = [(-OWN_PIC_SHIFT_4, -17.5), (-29.0, 5.0), (0.0, 19.5), (29.0, 5.0)]
HAND_ANG_4 = [0.0, 270.0, 180.0, 90.0]
HAND_3 = [(-OWN_PIC_SHIFT_3, -17.5), (-25.0, 9.0), (25.0, 9.0)]
HAND_ANG_3 = [0.0, 240.0, 120.0]


def flat(pairs):
    return [v for p in pairs for v in p]


common = {
    "players_pass_pile_ang_left_4": [0.0, 270.0, 180.0, 90.0],
    "players_pass_pile_ang_left_3": [0.0, 240.0, 120.0],
    "players_pass_pile_ang_right_4": [0.0, 270.0, 180.0, 90.0],
    "players_pass_pile_ang_right_3": [0.0, 240.0, 120.0],
    "players_pass_pile_ang_opp_4": [0.0, 270.0, 180.0, 90.0],
    "players_win_pile_ang_4": [0.0, 270.0, 90.0, 90.0],
    "players_win_pile_ang_3": [0.0, 240.0, 120.0],
}

desktop = {
    "card_scale_4": [1.0, 1.0],
    "card_scale_3": [0.94, 0.94],
    "text_ratio": [1.0, 1.0],
    "players_hand_ang_4": HAND_ANG_4,
    "players_hand_ang_3": HAND_ANG_3,
    "players_hand_pos_4": flat(HAND_4),
    # The card library's spread-fan values: gap between neighbours in card
    # widths, fan radius in card heights, largest spread in degrees (0: none),
    # spare. The local hand lies on a gentle arc (about 1.2 degrees a card);
    # the others' hands on an arc so wide it reads as a straight row.
    "players_hand_spread_up_4": [0.48, 16.5, 0.0, 0.0],
    "players_hand_spread_down_4": [0.24, 100.0, 0.0, 0.0],
    "players_hand_spread_up_others_4": [0.3, 100.0, 0.0, 0.0],
    "players_hand_pos_3": flat(HAND_3),
    "players_hand_spread_up_3": [0.4, 16.6, 0.0, 0.0],
    "players_hand_spread_down_3": [0.2, 100.0, 0.0, 0.0],
    "players_hand_spread_up_others_3": [0.25, 100.0, 0.0, 0.0],
    "players_hand_pos_add_no_pics_4": flat([(OWN_PIC_SHIFT_4, -1.0), (-2.0, 0.0), (0.0, 1.0), (2.0, 0.0)]),
    "players_hand_pos_add_no_pics_3": flat([(OWN_PIC_SHIFT_3, -1.0), (-2.0, 1.0), (2.0, 1.0)]),
    "players_hand_pos_add_no_upic_4": flat([(OWN_PIC_SHIFT_4, -1.0), (0.0, 0.0), (0.0, 0.0), (0.0, 0.0)]),
    "players_hand_pos_add_no_upic_3": flat([(OWN_PIC_SHIFT_3, -1.0), (0.0, 0.0), (0.0, 0.0)]),
    "local_player_hand_hgaps": [0.5, 0.45, 0.4, 0.35],
    "players_pass_pile_pos_left_4": flat([(-1.2, 1.05), (1.2, 1.0), (1.2, -1.05), (-1.2, -1.0)]),
    "players_pass_pile_pos_right_4": flat([(1.2, 1.05), (1.2, -1.0), (-1.2, -1.05), (-1.2, 1.0)]),
    "players_pass_pile_pos_opp_4": flat([(0.0, 1.05), (1.25, 0.0), (0.0, -1.05), (-1.25, 0.0)]),
    "players_pass_pile_pos_left_3": flat([(-1.4, 1.05), (1.3, -0.4), (-0.2, -1.2)]),
    "players_pass_pile_pos_right_3": flat([(1.4, 1.05), (0.2, -1.2), (-1.3, -0.4)]),
    "local_player_passing_left_rec_pos_4": [-0.6, 1.15],
    "local_player_passing_right_rec_pos_4": [0.6, 1.15],
    "local_player_passing_opp_rec_pos_4": [0.0, 1.15],
    "local_player_passing_left_rec_pos_3": [-0.6, 1.15],
    "local_player_passing_right_rec_pos_3": [0.6, 1.15],
    "local_player_passing_left_rec_ang_4": 0.0,
    "local_player_passing_right_rec_ang_4": 0.0,
    "local_player_passing_opp_rec_ang_4": 0.0,
    "local_player_passing_left_rec_ang_3": 0.0,
    "local_player_passing_right_rec_ang_3": 0.0,
    "local_player_pass_rec_spread_mult": 2.0,
    "players_play_pile_pos_4": flat([(OWN_PIC_CARDS_4, 1.5), (3.9, -0.05), (0.0, -1.6), (-3.9, -0.05)]),
    "players_play_pile_pos_3": flat([(OWN_PIC_CARDS_3, 1.45), (3.25, -0.75), (-3.25, -0.75)]),
    "players_play_pile_ang_4": [0.0, 275.0, 178.0, 85.0],
    "players_play_pile_ang_3": [0.0, 245.0, 115.0],
    "players_play_pile_pos_add_no_pics_4": flat([(-OWN_PIC_CARDS_4, 0.0), (0.3, 0.0), (0.0, 0.0), (-0.3, 0.0)]),
    "players_play_pile_pos_add_no_pics_3": flat([(-OWN_PIC_CARDS_3, 0.0), (0.3, 0.0), (-0.3, 0.0)]),
    "players_play_pile_pos_add_no_upic_4": flat([(-OWN_PIC_CARDS_4, 0.1), (0.0, 0.0), (0.0, 0.0), (0.0, 0.0)]),
    "players_play_pile_pos_add_no_upic_3": flat([(-OWN_PIC_CARDS_3, 0.1), (0.0, 0.0), (0.0, 0.0)]),
    "players_score_piles_spreads": [0.28, 0.28],
    "players_win_pile_pos_4": flat([(-1.4, 1.4), (1.6, 1.2), (1.6, -1.0), (-1.6, -1.2)]),
    "players_win_pile_pos_3": flat([(-2.0 + OWN_PIC_WON_3, 1.4), (3.6, 0.2), (-3.6, 0.2)]),
    "players_win_pile_pos_add_no_pics_4": flat([(0.0, 0.0), (0.0, 0.0), (0.0, 0.0), (0.0, 0.0)]),
    "players_win_pile_pos_add_no_pics_3": flat([(-OWN_PIC_WON_3, 0.0), (0.0, 0.0), (0.0, 0.0)]),
    "players_win_pile_pos_add_no_upic_4": flat([(0.0, 0.0), (0.0, 0.0), (0.0, 0.0), (0.0, 0.0)]),
    "players_win_pile_pos_add_no_upic_3": flat([(-OWN_PIC_WON_3, 0.0), (0.0, 0.0), (0.0, 0.0)]),
    "players_score_pile_pos_4": flat([(0.0, 1.05), (1.55, 0.0), (0.0, -1.05), (-1.55, 0.0)]),
    "players_score_pile_pos_3": flat([(0.0, 1.05), (1.3, -0.5), (-1.3, -0.5)]),
    "players_score_pile_ang_4": [0.0, 270.0, 180.0, 90.0],
    "players_score_pile_ang_3": [0.0, 240.0, 120.0],
    "players_score_pile_pos_add_no_pics_4": flat([(0.0, 0.0), (0.0, 0.0), (0.0, 0.0), (0.0, 0.0)]),
    "players_score_pile_pos_add_no_pics_3": flat([(0.0, 0.0), (0.0, 0.0), (0.0, 0.0)]),
    "players_score_pile_pos_add_no_upic_4": flat([(0.0, 0.0), (0.0, 0.0), (0.0, 0.0), (0.0, 0.0)]),
    "players_score_pile_pos_add_no_upic_3": flat([(0.0, 0.0), (0.0, 0.0), (0.0, 0.0)]),
    "players_name_text_scale_pure": [0.05, 0.05],
    # plates: table units from the hand
    "players_name_pos_4": flat([(29.0 + OWN_PIC_SHIFT_4, -2.5), (-2.0, -19.5), (19.0, 4.0), (2.0, -19.5)]),
    "players_name_pos_3": flat([(29.0 + OWN_PIC_SHIFT_3, -2.5), (-6.0, -17.5), (6.0, -17.5)]),
    "players_name_pos_add_no_pics_4": flat([(-OWN_PIC_SHIFT_4, 0.0), (0.0, -2.0), (0.0, 0.0), (0.0, -2.0)]),
    "players_name_pos_add_no_pics_3": flat([(-OWN_PIC_SHIFT_3, 0.0), (0.0, -2.0), (0.0, -2.0)]),
    "players_name_pos_add_no_upic_4": flat([(-OWN_PIC_SHIFT_4, 0.0), (0.0, 0.0), (0.0, 0.0), (0.0, 0.0)]),
    "players_name_pos_add_no_upic_3": flat([(-OWN_PIC_SHIFT_3, 0.0), (0.0, 0.0), (0.0, 0.0)]),
    "players_name_pos_ang_add_4": [0.0, 0.0, 0.0, 0.0],
    "players_name_pos_ang_add_3": [0.0, 0.0, 0.0],
    "players_name_text_height_adjust": [-1.25, -1.25],
    "players_name_status_bg_dim": [-4.5, -2.5, 9.0, 2.5],
    "player_picture_sizes": [6.0, 6.0, 1.0, 0.8],
    "player_own_picture_side_pos_4": [0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0],
    "player_own_picture_side_pos_3": [0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0],
    "status_text_sizes": [0.55, 0.45],
    "status_bg_box_values_1": [1.15, 196.0, 1.15, 34.0, 217.0],
    "status_bg_box_values_2": [1.2, 34.0, 1.2, 46.0, 57.0],
    "message_box_values": [1.1, 300.0, 30.0],
    "scores_small_box_dim": [560.0, 34.0, 76.0, 70.0],
    # The score box's names, points and totals as large as the plates' names
    # (a little under them), its headings a step smaller.
    "scores_small_box_text_sizes": [0.58, 0.48, 2.0],
    "scores_small_box_values": [19.0, 9.0, 9.0, 62.0, 34.0, 14.0],
    "scores_in_game_text_sizes": [0.62, 0.55],
    "scores_in_game_values": [21.0, 12.0, 82.0, 56.0, 30.0],
    "scores_in_game_padding": [16.0, 14.0, 16.0, 16.0, 26.0],
    "scores_in_game_render_values": [26.0, 3.0, 11.0, 6.0, 8.0, 40.0, 4.0, 10.0],
    "buttons_sizes": [76.0, 28.0, 0.62],
}

root = {"Common": common, "Desktop": desktop}
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Resources", "PVars.json")
with open(out, "w") as f:
    json.dump(root, f, indent=1)
    f.write("\n")
