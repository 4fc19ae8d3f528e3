// The host reads these records at fixed byte offsets; each build proves that it matches them:
// the 32-bit host's, and a 64-bit host's.
#include <cstddef>

#include "platform/plugin_records.h"

#if INTPTR_MAX == INT32_MAX
// An undefined macro counts as 0 in a preprocessor test, so without the <cstdint> that
// plugin_records.h brings in, 0 == 0 would select this branch on every build.
static_assert(sizeof(FilterDefinition) == 104);
// next, previous and moduleLink take bytes 0 to 11, so name, the fourth pointer, starts at 3 * 4 =
// 12.
static_assert(offsetof(FilterDefinition, name) == 12);
static_assert(offsetof(FilterDefinition, description) == 16);
static_assert(offsetof(FilterDefinition, maker) == 20);
static_assert(offsetof(FilterDefinition, privateData) == 24);
// The only field that is not a pointer. As an intptr_t it still fills one slot, so field n,
// counted from 0, starts at 4 * n: construct is field 8, at 32.
static_assert(offsetof(FilterDefinition, instanceDataSize) == 28);
// Exchanging two fields of equal width leaves the record size at 104, so the size check cannot
// notice it; the offset of each named field does.
static_assert(offsetof(FilterDefinition, construct) == 32);
static_assert(offsetof(FilterDefinition, destroy) == 36);
static_assert(offsetof(FilterDefinition, run) == 40);
static_assert(offsetof(FilterDefinition, parameters) == 44);
static_assert(offsetof(FilterDefinition, configure) == 48);
static_assert(offsetof(FilterDefinition, legacySettingsString) == 52);
static_assert(offsetof(FilterDefinition, start) == 56);
static_assert(offsetof(FilterDefinition, end) == 60);
static_assert(offsetof(FilterDefinition, scriptObject) == 64);
static_assert(offsetof(FilterDefinition, scriptString) == 68);
static_assert(offsetof(FilterDefinition, settingsString) == 72);
static_assert(offsetof(FilterDefinition, serialize) == 76);
static_assert(offsetof(FilterDefinition, deserialize) == 80);
static_assert(offsetof(FilterDefinition, copy) == 84);
static_assert(offsetof(FilterDefinition, legacyPrefetch) == 88);
static_assert(offsetof(FilterDefinition, copyWithActivation) == 92);
static_assert(offsetof(FilterDefinition, prefetchWithPrefetcher) == 96);
static_assert(offsetof(FilterDefinition, event) == 100);

// methods lies between two reserved pointers; both must stay declared, the first to hold methods
// at 4 and the second to fill the record to 12.
static_assert(sizeof(ScriptObject) == 12);
static_assert(offsetof(ScriptObject, methods) == 4);
// A method table is an array that runs to an entry with null function and name, so the size is
// also the stride: entry 2 starts at byte 24. A wrong stride would misread every entry after the
// first.
static_assert(sizeof(ScriptMethod) == 12);
static_assert(offsetof(ScriptMethod, name) == 4);
static_assert(offsetof(ScriptMethod, signature) == 8);
// Script calls receive an array of these, so argument 2 must start at byte 32. The int64_t member
// of the union gives value its 8 bytes; with only the int and the pointer the record would shrink
// to 12.
static_assert(sizeof(ScriptValue) == 16);
static_assert(offsetof(ScriptValue, type) == 0);
static_assert(offsetof(ScriptValue, owner) == 4);
static_assert(offsetof(ScriptValue, value) == 8);

static_assert(offsetof(FilterActivation, instanceStorage) == 4);
static_assert(offsetof(FilterActivation, destination) == 8);
static_assert(offsetof(FilterActivation, source) == 12);
// The reserved fields carry the distance from source: 16 + 2 * 4 + 4 * 4 + 4 = 44. Changing the
// length of either reserved array moves preview.
static_assert(offsetof(FilterActivation, preview) == 44);

// Each entry is one function pointer, found by its position: mmxEnabled is entry 3, at 3 * 4 = 12.
// Removing a reserved entry would make the module call the wrong host function.
static_assert(offsetof(HostFunctions, registerDefinition) == 0);
static_assert(offsetof(HostFunctions, unregisterDefinition) == 4);
static_assert(offsetof(HostFunctions, mmxEnabled) == 12);
static_assert(offsetof(HostFunctions, reportOutOfMemory) == 20);
static_assert(offsetof(HostFunctions, reportError) == 24);
static_assert(offsetof(HostFunctions, cpuFlags) == 28);

// The activation's source and destination point to records of this type, so the module reads the
// frame fields in place at these offsets.
static_assert(offsetof(FrameBitmap, data) == 4);
static_assert(offsetof(FrameBitmap, depth) == 12);
static_assert(offsetof(FrameBitmap, w) == 16);
static_assert(offsetof(FrameBitmap, h) == 20);
static_assert(offsetof(FrameBitmap, pitch) == 24);
static_assert(offsetof(FrameBitmap, modulo) == 28);
static_assert(offsetof(FrameBitmap, offset) == 36);
static_assert(offsetof(FrameBitmap, frameRateNumerator) == 48);
static_assert(offsetof(FrameBitmap, frameRateDenominator) == 52);
static_assert(offsetof(FrameBitmap, frameCount) == 56);
static_assert(offsetof(FrameBitmap, layout) == 64);
static_assert(offsetof(FrameBitmap, pixmap) == 68);
// From here to cookie the fields start 8 bytes apart, at multiples of 8, on both pointer widths.
static_assert(offsetof(FrameBitmap, frameNumber) == 80);
static_assert(offsetof(FrameBitmap, frameStart) == 88);
static_assert(offsetof(FrameBitmap, frameEnd) == 96);
static_assert(offsetof(FrameBitmap, cookie) == 104);
// The size also covers the bytes behind cookie, which no offset check reaches.
static_assert(sizeof(FrameBitmap) == 128);

static_assert(offsetof(Pixmap, data) == 0);
static_assert(offsetof(Pixmap, w) == 8);
static_assert(offsetof(Pixmap, h) == 12);
static_assert(offsetof(Pixmap, pitch) == 16);
static_assert(offsetof(Pixmap, format) == 20);
// The second and third planes each add a data and pitch pair of 8 bytes: 24 and 28, then 32 and
// 36.
static_assert(offsetof(Pixmap, data2) == 24);
static_assert(offsetof(Pixmap, pitch2) == 28);
static_assert(offsetof(Pixmap, data3) == 32);
static_assert(offsetof(Pixmap, pitch3) == 36);
// w, h, pitch and format sit where Pixmap has them, so a change to these fields in one record has
// to be weighed against the other.
static_assert(offsetof(PixmapLayout, w) == 8);
static_assert(offsetof(PixmapLayout, h) == 12);
static_assert(offsetof(PixmapLayout, pitch) == 16);
static_assert(offsetof(PixmapLayout, format) == 20);
#elif INTPTR_MAX == INT64_MAX
// A 64-bit host lays the same members out with natural alignment: pointers and pointer-sized
// fields take 8 bytes.
static_assert(sizeof(FilterDefinition) == 208);
static_assert(offsetof(FilterDefinition, name) == 24);
static_assert(offsetof(FilterDefinition, description) == 32);
static_assert(offsetof(FilterDefinition, maker) == 40);
static_assert(offsetof(FilterDefinition, privateData) == 48);
static_assert(offsetof(FilterDefinition, instanceDataSize) == 56);
static_assert(offsetof(FilterDefinition, construct) == 64);
static_assert(offsetof(FilterDefinition, destroy) == 72);
static_assert(offsetof(FilterDefinition, run) == 80);
static_assert(offsetof(FilterDefinition, parameters) == 88);
static_assert(offsetof(FilterDefinition, configure) == 96);
static_assert(offsetof(FilterDefinition, legacySettingsString) == 104);
static_assert(offsetof(FilterDefinition, start) == 112);
static_assert(offsetof(FilterDefinition, end) == 120);
static_assert(offsetof(FilterDefinition, scriptObject) == 128);
static_assert(offsetof(FilterDefinition, scriptString) == 136);
static_assert(offsetof(FilterDefinition, settingsString) == 144);
static_assert(offsetof(FilterDefinition, serialize) == 152);
static_assert(offsetof(FilterDefinition, deserialize) == 160);
static_assert(offsetof(FilterDefinition, copy) == 168);
static_assert(offsetof(FilterDefinition, legacyPrefetch) == 176);
static_assert(offsetof(FilterDefinition, copyWithActivation) == 184);
static_assert(offsetof(FilterDefinition, prefetchWithPrefetcher) == 192);
static_assert(offsetof(FilterDefinition, event) == 200);
static_assert(sizeof(ScriptObject) == 24);
static_assert(offsetof(ScriptObject, methods) == 8);
static_assert(sizeof(ScriptMethod) == 24);
static_assert(offsetof(ScriptMethod, name) == 8);
static_assert(offsetof(ScriptMethod, signature) == 16);
// type still takes 4 bytes, but owner needs 8-byte alignment, so 4 bytes of padding follow type:
// owner at 8, value at 16, 24 in all.
static_assert(sizeof(ScriptValue) == 24);
static_assert(offsetof(ScriptValue, type) == 0);
static_assert(offsetof(ScriptValue, owner) == 8);
static_assert(offsetof(ScriptValue, value) == 16);
static_assert(offsetof(FilterActivation, instanceStorage) == 8);
static_assert(offsetof(FilterActivation, destination) == 16);
static_assert(offsetof(FilterActivation, source) == 24);
// Not twice the 32-bit offset, because the four uint32_t fields keep their width: 32 + 2 * 8 + 4 *
// 4 + 8 = 72.
static_assert(offsetof(FilterActivation, preview) == 72);
static_assert(offsetof(HostFunctions, registerDefinition) == 0);
static_assert(offsetof(HostFunctions, unregisterDefinition) == 8);
static_assert(offsetof(HostFunctions, mmxEnabled) == 24);
static_assert(offsetof(HostFunctions, reportOutOfMemory) == 40);
static_assert(offsetof(HostFunctions, reportError) == 48);
static_assert(offsetof(HostFunctions, cpuFlags) == 56);
static_assert(offsetof(FrameBitmap, data) == 8);
static_assert(offsetof(FrameBitmap, depth) == 24);
static_assert(offsetof(FrameBitmap, w) == 28);
static_assert(offsetof(FrameBitmap, h) == 32);
// h starts at 32 and is 4 bytes wide, so it ends at 36; pitch is pointer-sized here and moves up
// to the next multiple of 8.
static_assert(offsetof(FrameBitmap, pitch) == 40);
static_assert(offsetof(FrameBitmap, modulo) == 48);
static_assert(offsetof(FrameBitmap, offset) == 64);
static_assert(offsetof(FrameBitmap, frameRateNumerator) == 88);
static_assert(offsetof(FrameBitmap, frameRateDenominator) == 92);
static_assert(offsetof(FrameBitmap, frameCount) == 96);
static_assert(offsetof(FrameBitmap, layout) == 104);
static_assert(offsetof(FrameBitmap, pixmap) == 112);
static_assert(offsetof(FrameBitmap, frameNumber) == 128);
static_assert(offsetof(FrameBitmap, frameStart) == 136);
static_assert(offsetof(FrameBitmap, frameEnd) == 144);
static_assert(offsetof(FrameBitmap, cookie) == 152);
static_assert(sizeof(FrameBitmap) == 176);
static_assert(offsetof(Pixmap, data) == 0);
static_assert(offsetof(Pixmap, w) == 16);
static_assert(offsetof(Pixmap, h) == 20);
static_assert(offsetof(Pixmap, pitch) == 24);
static_assert(offsetof(Pixmap, format) == 32);
// format takes 4 bytes from 32, and the pointer after it is aligned to 40.
static_assert(offsetof(Pixmap, data2) == 40);
static_assert(offsetof(Pixmap, pitch2) == 48);
static_assert(offsetof(Pixmap, data3) == 56);
static_assert(offsetof(Pixmap, pitch3) == 64);
static_assert(offsetof(PixmapLayout, w) == 16);
static_assert(offsetof(PixmapLayout, h) == 20);
static_assert(offsetof(PixmapLayout, pitch) == 24);
static_assert(offsetof(PixmapLayout, format) == 32);
#endif

// Stands outside the branches, so it checks the field count whatever the pointer width. Adding or
// dropping a callback fails here, and would also change the record size passed at registration.
static_assert(sizeof(FilterDefinition) == 26 * sizeof(void*));
