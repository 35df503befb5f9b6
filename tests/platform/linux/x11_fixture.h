// An instance with its editor window open and shown on the X server of DISPLAY.
#pragma once

#include <gtest/gtest.h>

#include "platform/linux/x11_window.h"
#include "tests/support/headless_editor.h"
#include "tests/support/test_platform.h"
#include "ui/ui_state.h"

// Opens an editor and a real X window for each test, and SetUp returns only once the window has
// been exposed; TearDown closes the window before the editor it belongs to.
class X11Fixture : public ::testing::Test {
 protected:
  HeadlessEditor headless;
  pthread_mutex_t hostMutex = PTHREAD_MUTEX_INITIALIZER;
  PlatformWindow *window = nullptr;

  void SetUp() override {
    TestPlatformReset();
    ASSERT_TRUE(headless.Open(100));
    ASSERT_TRUE(X11WindowOpen(headless.ui, nullptr, &hostMutex)) << "no X server on DISPLAY";
    window = headless.ui->window;
    X11WindowSetVisible(headless.ui, true);
    WaitFor(Expose);
  }
  void TearDown() override {
    if (headless.ui) X11WindowClose(headless.ui);
    headless.Close();
    uiState.scale = 100;
    TestPlatformReset();
  }

  // Takes matching events off the queue and discards them, blocking without a time limit; a type
  // outside these two masks would hang the test.
  void WaitFor(int type) {
    XEvent event;
    XWindowEvent(window->display, window->window, ExposureMask | StructureNotifyMask, &event);
    while (event.type != type) XWindowEvent(window->display, window->window, ExposureMask | StructureNotifyMask, &event);
  }
};
