/*
 * Sets up two zeroed plugin instances, checks the starting state of the second and destroys both.
 * PluginDestroy must return true only for the last one left.
 */
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "startup/startup.h"

TEST(PluginInstance, StartsAtTheInitialPatchAndKnowsTheLastOneDestroyed) {
  MyPlugin *first = (MyPlugin *)calloc(1, sizeof(MyPlugin));
  MyPlugin *second = (MyPlugin *)calloc(1, sizeof(MyPlugin));
  PluginInitialise(first);
  PluginInitialise(second);
  EXPECT_EQ(second->stateMagic, PLUGIN_STATE_MAGIC);
  EXPECT_EQ(second->stateVersion, 23u);
  EXPECT_STREQ(second->patch.name, "init");
  // The pointer must lead to the status of the same instance.
  EXPECT_EQ(second->synth.status, &second->status);
  EXPECT_EQ(second->synth.liveParameters[P_Osc3Coar], 25.0f / 73.0f);
  EXPECT_EQ(second->synth.renderParameters[P_DlyEnbl], 1.0f);
  EXPECT_EQ(second->patch.values[P_Osc1Vol], 0.667f);
  ASSERT_NE(second->synth.sampleReference, nullptr);
  EXPECT_EQ(*second->synth.sampleReference, 0x93BDEE399AF80BD6ull);
  EXPECT_FALSE(PluginDestroy(first));
  EXPECT_TRUE(PluginDestroy(second));
  // Destroying leaves the instance's own memory allocated, so its cleared pointers can still be
  // read before free.
  EXPECT_EQ(second->synth.sampleReference, nullptr);
  EXPECT_EQ(second->synth.renderState, nullptr);
  free(first);
  free(second);
}
