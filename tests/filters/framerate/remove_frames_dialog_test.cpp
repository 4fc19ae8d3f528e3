/*
 * Checks the settings dialog of the Remove Frames filter without a screen, first on filter objects
 * made here and then through the callbacks of the loaded module. A script of typing and a button
 * press goes into a ScriptedUser, that into a HeadlessDesktop, and the desktop's handle into the
 * configure call, which plays the script. The filter's settings, or its script line, are then
 * compared with what the button should have left. The module test shares one list of registered
 * definitions with its host callbacks, so that list is cleared before the module starts.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "filters/framerate/remove_frames.h"
#include "filters/framerate/remove_frames_controls.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

using Settings = TOVRA_RemoveFrames::Settings;

// An empty string is not the same as nullopt: it clears the field, while nullopt types nothing.
struct Typed {
  std::optional<std::string> offset, removed, period;  // nullopt: left as shown
};

// The script runs later, inside the configure call, so it captures its arguments by value; a
// reference to `typed` would dangle by then.
ScriptedUser::Script TypeAndPress(Typed typed, int button) {
  return [typed, button](HeadlessDialog& dialog) {
    if (typed.offset) dialog.Type(RemoveFramesOffsetEdit, *typed.offset);
    if (typed.removed) dialog.Type(RemoveFramesRemovedEdit, *typed.removed);
    if (typed.period) dialog.Type(RemoveFramesPeriodEdit, *typed.period);
    dialog.Click(button);
  };
}

// Lists the fields by hand: one added to Settings goes unchecked until it is added here.
bool Same(const Settings& a, const Settings& b) {
  return a.offset == b.offset && a.removed == b.removed && a.period == b.period;
}

}  // namespace

TEST(RemoveFramesDialog, ReadsTheThreeNumbersOnOkAndRestoresOnCancel) {
  struct Case {
    const char* what;
    Settings start;
    Typed typed;
    int button;
    Settings expected;
  };
  const Settings defaults;
  // In these rows a refused entry leaves the field at its starting value. 4294967295 is accepted
  // as an unsigned number and stored as -1, while 4294967296 no longer fits and leaves 1. A typed
  // "-1" is refused, yet a negative value already set survives if untouched.
  const Case cases[] = {
      {"typed values", defaults, {"2", "2", "10"}, ControlOk, {2, 2, 10}},
      {"untouched", defaults, {}, ControlOk, defaults},
      {"emptied, text, blanks", defaults, {"", "abc", " 7 "}, ControlOk, {3, 1, 7}},
      {"signs and fractions are not numbers", defaults, {"-1", "+2", "1.5"}, ControlOk, defaults},
      {"unsigned 32 bits, no more",
       defaults,
       {"4294967295", "4294967296", "0"},
       ControlOk,
       {-1, 1, 0}},
      {"a script's negative value survives", {-1, -2, 5}, {}, ControlOk, {-1, -2, 5}},
      {"cancel", defaults, {"0", "2", "9"}, ControlCancel, defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOVRA_RemoveFrames filter;
    filter.settings = c.start;
    FilterActivation activation = ActivationWith(nullptr);
    filter.activation = &activation;
    ScriptedUser user(TypeAndPress(c.typed, c.button));
    HeadlessDesktop desktop(user);
    EXPECT_EQ(filter.Configure(desktop.Handle()), c.button == ControlOk);
    EXPECT_TRUE(Same(filter.settings, c.expected))
        << filter.settings.offset << " " << filter.settings.removed << " "
        << filter.settings.period;
  }
}

TEST(RemoveFramesDialog, ShowsTheSettingsAndOnlyReleasesThePreviewButton) {
  TOVRA_RemoveFrames filter;
  filter.settings = {0, 12, -5};
  RecordingPreview preview;
  FilterActivation activation = ActivationWith(&preview);
  filter.activation = &activation;
  std::vector<std::string> shown;
  // If the dialog never ran this script, `shown` would stay empty and the comparison after
  // Configure would fail.
  ScriptedUser user([&](HeadlessDialog& dialog) {
    EXPECT_EQ(dialog.Caption(), "TOVRA - Remove Frames");
    for (const int id : {RemoveFramesOffsetEdit, RemoveFramesRemovedEdit, RemoveFramesPeriodEdit})
      shown.push_back(dialog.Text(id));
    dialog.Type(RemoveFramesPeriodEdit, "30");
    dialog.PressOk();
  });
  HeadlessDesktop desktop(user);
  EXPECT_TRUE(filter.Configure(desktop.Handle()));
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "12", "-5"}));
  EXPECT_TRUE(Same(filter.settings, {0, 12, 30}));
  // No button to bind or toggle, no refresh: closing only releases the host's button.
  EXPECT_EQ(preview.calls,
            (std::vector<RecordingPreview::Call>{{RecordingPreview::Bind, nullptr}}));
}

TEST(RemoveFramesDialog, NobodyToAskMeansCancelled) {
  TOVRA_RemoveFrames filter;
  FilterActivation activation = ActivationWith(nullptr);
  filter.activation = &activation;
  EXPECT_FALSE(filter.Configure(nullptr));
  EXPECT_TRUE(Same(filter.settings, Settings{}));
}

// The same dialog reached the way the host reaches it: through the loaded module's configure
// callback, with the user's actions crossing into the module's dialog.
namespace {

// Global because the callback is a plain function and cannot capture a local list.
std::vector<FilterDefinition*> registered;
void* Register(void*, FilterDefinition* definition, int) {
  registered.push_back(definition);
  return definition;
}
void Unregister(void*) {}

}  // namespace

TEST(RemoveFramesDialog, ThroughTheModulesConfigureCallback) {
  // RTLD_LOCAL keeps the module's symbols out of the lookup for libraries loaded later; its entry
  // points are fetched by name instead.
  void* module = dlopen(TOVRA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto init = reinterpret_cast<ModuleInitProc>(dlsym(module, "VirtualdubFilterModuleInit2"));
  auto deinit = reinterpret_cast<ModuleDeinitProc>(dlsym(module, "VirtualdubFilterModuleDeinit"));
  ASSERT_NE(init, nullptr);
  ASSERT_NE(deinit, nullptr);
  HostFunctions host{};
  host.registerDefinition = &Register;
  host.unregisterDefinition = &Unregister;
  registered.clear();
  int32_t version = 14, compatibility = 0;
  ASSERT_EQ(init(module, &host, &version, &compatibility), 0);

  const FilterDefinition* definition = nullptr;
  for (const FilterDefinition* candidate : registered) {
    if (std::strcmp(candidate->name, "Remove Frames v1.0.0") == 0) definition = candidate;
  }
  ASSERT_NE(definition, nullptr);
  ASSERT_NE(definition->configure, nullptr);

  for (const int button : {ControlOk, ControlCancel}) {
    // Pointer-sized elements give the instance pointer alignment. The division rounds down and the
    // extra element covers the rest: 20 bytes with 8-byte pointers give 2 + 1 = 3 elements, 24
    // bytes.
    std::vector<void*> storage(static_cast<size_t>(definition->instanceDataSize) / sizeof(void*) +
                               1);
    FilterActivation activation{};
    activation.definition = definition;
    activation.instanceStorage = storage.data();
    ASSERT_EQ(definition->construct(&activation, &host), 0);
    ScriptedUser user(TypeAndPress({"1", "2", "6"}, button));
    HeadlessDesktop desktop(user);
    // The callback's result runs opposite to Configure's: 0 for OK, 1 for cancel.
    EXPECT_EQ(definition->configure(&activation, &host, desktop.Handle()),
              button == ControlOk ? 0 : 1);
    char line[80];
    definition->scriptString(&activation, &host, line, sizeof line);
    // After cancel the line shows the values from construction. The blank before the second comma
    // is part of the expected text.
    EXPECT_STREQ(line, button == ControlOk ? "Config(1, 2 , 6)" : "Config(3, 1 , 5)");
    // The callbacks are the module's own code, so destroy and deinit must both run before dlclose
    // unloads it.
    definition->destroy(&activation, &host);
  }
  deinit(module, &host);
  dlclose(module);
}
