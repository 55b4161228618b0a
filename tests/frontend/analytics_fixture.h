#pragma once
// A world with an in-memory store whose player agreed to analytics, for the event components.
#include <gtest/gtest.h>

#include <memory>

#include "actors/GameManager.h"
#include "engine/platform/json_lines_analytics.h"
#include "engine/settings/settings_store.h"
#include "support/test_world.h"

namespace analytics_test {

struct Events {
  sl::test::TestWorld w;
  std::unique_ptr<sl::SettingsStore> store = sl::SettingsStore::open_in_memory();
  explicit Events(int level) {
    GameManager::level_no = level;
    w->set_settings(store.get());
    w->service<sl::JsonLinesAnalytics>()->set_consent(true);
  }
  template <class T>
  T* place() {
    T* c = w->create_object(T::static_type().name).template add_component<T>();
    w.step();
    return c;
  }
  const std::vector<sl::Json>& sent() { return w->service<sl::JsonLinesAnalytics>()->events(); }
};

}  // namespace analytics_test
