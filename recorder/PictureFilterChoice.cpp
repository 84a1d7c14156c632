/*
 * Turns the "Deblock", "DeInterlace" and flip settings plus the play state into one decode's
 * filters: the automatic deinterlace value becomes a mode from the state, and deblocking is forced
 * on outside x1, x16 and reverse x16.
 */
#include "recorder/PictureFilterChoice.h"

namespace trevix {

int ResolveDeinterlaceMode(int setting, PlayState state) {
    if (setting != kDeinterlaceAutomatic)
        return setting;
    // For example, x4 (state 5) is not quick and gets area-based interpolation.
    const bool quick = state == kPlayNormal || state == kPlayFast2 || state == kPlayFast16 ||
                       state == kPlayFastReverse16;
    return quick ? kDeinterlaceBlend : kDeinterlaceAreaBased;
}

bool DeblockingWanted(bool deblockSetting, PlayState state) {
    // For example, with the setting off, state 5 (x4) and state 1 (stopped) deblock, but state 3
    // (x1) does not.
    return deblockSetting ||
           (state != kPlayNormal && state != kPlayFast16 && state != kPlayFastReverse16);
}

PictureOptions ChoosePictureOptions(bool deblockSetting, int deinterlaceSetting, int camFlip,
                                    PlayState state) {
    PictureOptions options;
    options.deblock = DeblockingWanted(deblockSetting, state);
    options.deinterlace = ResolveDeinterlaceMode(deinterlaceSetting, state);
    options.camFlip = camFlip;
    return options;
}

} // namespace trevix
