// The lines of a picture that bands of rows rewrite in place while each band reads the
// lines within some reach of its own as they were before any band wrote. Those near a
// boundary between two bands are read from copies made before the bands start; every other
// line from the picture itself, which only its own band reads then. So the result does not
// depend on how many threads take the bands, or in which order.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace rastra {
class Image;
}

namespace JPEG {

class ThreadTeam;

class BandLines {
public:
    // boundaries: the first line of every band but the first. Of the lines within reach of
    // a boundary, those in first .. last that needsCopy accepts (all, when it is empty) are
    // copied. The picture's lines must stay where they are while this is used.
    BandLines(const rastra::Image& picture, const std::vector<int>& boundaries, int reach,
              int first, int last, const std::function<bool(int line)>& needsCopy = {});

    // Fills the copies, on the team's threads when one is given: before any band writes.
    void MakeCopies(ThreadTeam* team);
    // Every line of the picture, top first: the copy where there is one.
    const unsigned char* const* Lines() const { return m_vLines.data(); }

private:
    const rastra::Image& m_Picture;
    std::vector<const unsigned char*> m_vLines;
    std::vector<int> m_vCopied; // the lines copied, in order
    std::unique_ptr<unsigned char[]> m_pCopies;
};

} // namespace JPEG
