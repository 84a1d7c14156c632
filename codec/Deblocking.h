// The deblocking filter of decoded MPEG-4 pictures. Across every 8 x 8 block edge of a plane it
// looks at ten pixels, five on each side: where the region is smooth and the step small for the
// quantiser of the macroblock, the eight inner pixels are low-pass filtered; elsewhere the two
// pixels at the edge are drawn together by the part of the step that the coarse quantising
// explains, and a step larger than that is left as a real edge. Edges across rows are filtered
// first, then edges across columns.
#pragma once

#include "codec/YuvPicture.h"

#include <cstdint>
#include <span>
#include <vector>

namespace trevix {

// The quantiser (1-31) of each macroblock, as the decoder reports it.
struct QuantiserMap {
    std::span<const int> values; // rows of `columns` values, `stride` values apart
    int stride = 0;
    int columns = 0;
    int rows = 0;

    // True when values holds every macroblock the map claims.
    bool Complete() const;
    // The quantiser of a macroblock; positions past the map take its last row or column, and a
    // value out of range is clamped to 1-31.
    int At(int column, int row) const;
};

class CDeblockingFilter {
public:
    // Deblocks a plane whose macroblocks are macroblockSize pixels square (16 for luma, 8 for
    // the chroma planes of a 4:2:0 picture). An incomplete map leaves the plane as it is.
    void Apply(PlaneView plane, const QuantiserMap& quantisers, int macroblockSize);

    // Deblocks the three planes of a 4:2:0 picture.
    void Apply(YuvPicture& picture, const QuantiserMap& quantisers);

private:
    // quantiserOf(along, across) gives the quantiser of the macroblock that is along-th along
    // the edge and across-th across the edges.
    template <typename QuantiserOf>
    void FilterEdgesAcrossRows(PlaneView plane, int macroblockSize, QuantiserOf quantiserOf);

    std::vector<std::uint8_t> quantisers_; // of each pixel along the edge being filtered
    std::vector<std::uint8_t> transposed_; // the plane turned, for the edges across columns
};

} // namespace trevix
