// The substitute host: loads a filter module file and runs its filters the way the video
// editor would, talking to the module only through its two entry points and the records.
//
//   tovra::Host host({.interfaceVersion = 14});             // cpuFlags, mmxEnabled too
//   tovra::FilterModule module(host, "Filtres_TOVRA.vdf");  // entry; registrations recorded
//   tovra::HostedFilter filter(host, *module.Find("Wide Sreen"));
//   filter.CallScript("Config(10, 20)");
//   tovra::StreamFormat stream{.format = XRGB8888, .width = 64, .height = 48};
//   tovra::OutputDescription out = filter.DescribeOutput(stream);  // out.flags, out.lag, ...
//   filter.Start();
//   tovra::Frame in = filter.MakeSourceFrame();
//   in.FillRandom(1);
//   tovra::Frame result = filter.MakeDestinationFrame();
//   filter.Run(in, out.separateBuffers ? result : in);   // or tovra::RunSequence(filter, frames)
//   filter.End();
//
// Failures the filter reports (reportError / reportOutOfMemory) arrive as tovra::HostError.
// Destroy every HostedFilter before its FilterModule.
#pragma once

#include "host/dynamic_library.h"
#include "host/filter_module.h"
#include "host/frame_binding.h"
#include "host/frame_buffer.h"
#include "host/host_context.h"
#include "host/host_error.h"
#include "host/hosted_filter.h"
#include "host/lag_schedule.h"
#include "host/recording_prefetcher.h"
#include "host/recording_preview.h"
#include "host/script_call.h"
