// Stand-in for the one Core Graphics call the view makes: whether mouse movement moves the cursor.
// There is no cursor to hold on machines without Core Graphics, so it records the state and succeeds.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef SInt32 CGError;
enum { kCGErrorSuccess = 0 };

CGError CGAssociateMouseAndMouseCursorPosition(Boolean connected);
// What the last call set (true before any call).
Boolean StandinCGMouseAssociated(void);

#ifdef __cplusplus
}
#endif
