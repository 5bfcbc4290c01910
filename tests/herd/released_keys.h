/*
 * Holds the expected names of the per-member save entries that a release must remove. The roster's
 * release test writes a value under each name in the member's record, releases the member, then
 * requires each of those keys to be gone and the rest of the save to be unchanged.
 */
#pragma once

// The member keys a release deletes, spelt out apart from the game's own list so a key dropped from it shows.

#include <string>
#include <vector>

// Order does not matter, but each name must appear once: the test expects the save to shrink by
// this list's size plus one for the slot's own key, so 23 names mean 24 keys, and a repeat would
// throw the count off. WolfExperience, WolfManeColor and AnimalName must stay out, as the same
// test requires them to survive.
inline const std::vector<std::string> kReleasedMemberNames = {"WolfLevel",
                                                              "WolfGender",
                                                              "WolfAge",
                                                              "WolfColor",
                                                              "WolfType",
                                                              "WolfManeType",
                                                              "WolfTint",
                                                              "WolfManeTint",
                                                              "WolfPitch",
                                                              "AvailableSkillPoints",
                                                              "Skill_1_Level",
                                                              "Skill_2_Level",
                                                              "Skill_3_Level",
                                                              "AvailableStatPoints",
                                                              "AvailableBuffPoints",
                                                              "Stat_1_EffectIncreaseAmount",
                                                              "Stat_2_EffectIncreaseAmount",
                                                              "Stat_3_EffectIncreaseAmount",
                                                              "Stat_4_EffectIncreaseAmount",
                                                              "SelectedGrowlBuffIndex",
                                                              "SelectedHowlBuffIndex",
                                                              "BuffDurationIncreaseAmount",
                                                              "BuffEffectIncreaseAmount"};
