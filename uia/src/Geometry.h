/*
 * Plain integer point, size and rectangle values with equality, plus rectangle intersection and
 * union that treat empty rectangles specially.
 */
#pragma once

namespace UIA {

// The one point, size and rectangle type of the platform layer and the toolkit.
struct tPoint {
    int x = 0;
    int y = 0;
    bool operator==(const tPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const tPoint& o) const { return !(*this == o); }
};

struct tSize {
    int width = 0;
    int height = 0;
    bool operator==(const tSize& o) const { return width == o.width && height == o.height; }
    bool operator!=(const tSize& o) const { return !(*this == o); }
};

// Right and bottom are exclusive, as on every platform we run on.
struct tRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // A rectangle with zero or negative width or height is empty, inverted ones included.
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(tPoint p) const {
        // The right and bottom edges are outside, so {0,0,10,10} holds x from 0 to 9.
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    tRect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

inline bool operator==(const tRect& a, const tRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline bool operator!=(const tRect& a, const tRect& b) {
    return !(a == b);
}

inline tRect intersect(const tRect& a, const tRect& b) {
    tRect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
            a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    // Disjoint rectangles give the all-zero rectangle, not an inverted one: {0,0,5,5} with
    // {10,10,20,20} gives {0,0,0,0}.
    return r.isEmpty() ? tRect{} : r;
}

inline tRect unite(const tRect& a, const tRect& b) {
    // An empty operand is ignored, so uniting with a default rectangle does not pull the result
    // toward the origin.
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
            a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

} // namespace UIA
