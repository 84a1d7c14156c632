// How the viewer's picture settings ("Deblock", "DeInterlace") and the play state choose the
// filters of one decode.
#pragma once

#include "codec/DecodedFrame.h"
#include "recorder/PlayState.h"

namespace trevix {

// The "DeInterlace" value that leaves the mode to the play state.
inline constexpr int kDeinterlaceAutomatic = 99;

// Automatic deinterlacing blends the fields while the pictures run on quickly (x1, x2, x16 and
// reverse x16) and interpolates by area otherwise; any other setting is the mode itself.
int ResolveDeinterlaceMode(int setting, PlayState state);

// MPEG-4 pictures are deblocked with the "Deblock" setting on, and otherwise at every state but
// x1, x16 and reverse x16, where the decoding time counts.
bool DeblockingWanted(bool deblockSetting, PlayState state);

// The filters of one decode of a channel whose "CamFlipN" is camFlip.
PictureOptions ChoosePictureOptions(bool deblockSetting, int deinterlaceSetting, int camFlip,
                                    PlayState state);

} // namespace trevix
