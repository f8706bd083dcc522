// Flips, quarter turns and the transform step, as changes of orientation.
#include "picture/Transforms.h"

#include <utility>

void Picture::flipX()
{
    orientation = orientation.flippedX();
}

void Picture::flipY()
{
    orientation = orientation.flippedY();
}

void Picture::rotateLeft()
{
    orientation = orientation.turnedLeft();
    std::swap(width, height);
}

void Picture::rotateRight()
{
    orientation = orientation.turnedRight();
    std::swap(width, height);
}

void applyTransformList(Picture& picture, const char* transformList)
{
    if (transformList == nullptr) {
        picture.flipY();
        return;
    }
    for (const char* letter = transformList; *letter != '\0'; ++letter) {
        switch (*letter) {
        case 'L':
        case 'l':
            picture.rotateLeft();
            break;
        case 'R':
        case 'r':
            picture.rotateRight();
            break;
        case 'X':
        case 'x':
            picture.flipX();
            break;
        case 'Y':
        case 'y':
            picture.flipY();
            break;
        default:
            break;
        }
    }
}
