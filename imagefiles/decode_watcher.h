// Told how the decode of a picture advances, on the thread that decodes it, so that a caller
// can put the finished lines to use while the rest is still being decoded.
#pragma once

namespace rastra {

class Image;

class DecodeWatcher {
public:
    // The picture has been made at its final size and layout; no line is decoded yet.
    virtual void Started(Image& picture) = 0;
    // Lines 0 .. lines-1, counted from the top, hold their final pixels. Comes with a count
    // that grows from call to call; after a failed decode the lines told of count for
    // nothing.
    virtual void LinesDone(int lines) = 0;
    // Lines at the top that already hold their final pixels (from an earlier attempt at the
    // same picture, made at the same size): the decoder leaves them as they are.
    virtual int LinesKept() const { return 0; }

protected:
    ~DecodeWatcher() = default;
};

} // namespace rastra
