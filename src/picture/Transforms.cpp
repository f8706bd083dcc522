// The transform step: the letters of -f, or the default flip.
#include "picture/Transforms.h"

// Walks the list once, making one Picture call per known letter: "Rx" calls rotateRight(), then
// flipX(). Repeated letters are not merged here, so "xx" calls flipX() twice.
void applyTransformList(Picture& picture, const char* transformList)
{
    if (transformList == nullptr) {
        picture.flipY();
        // Going on to the loop would dereference the null list.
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
