// The native side of the Cocoa menus: filling an NSMenu from rows, and the delegates of the patch
// menu's folders, which fill them when they first open.
#pragma once

#import <AppKit/AppKit.h>

#include "platform/macos/cocoa_menu.h"

@interface tamsine_PatchMenuSubMenuDelegate : NSObject {
  CocoaSubmenu *submenu;
  CocoaMenuShowing *showing;
}
- (id)initWithSubmenu:(CocoaSubmenu *)folder showing:(CocoaMenuShowing *)menu;
- (void *)data;
- (void)menuNeedsUpdate:(NSMenu *)menu;
@end

// Adds a native item per row; rows with a submenu get an empty one, filled when it opens.
void PopulateNSMenuFromRows(CocoaMenuShowing *showing, NSMenu *menu, const CocoaMenuRows *rows);
