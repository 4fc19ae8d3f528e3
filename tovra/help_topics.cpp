/*
 * Holds the program's long help texts and looks them up by name. The texts are constants, and
 * HelpTopics() pairs each with its topic word and a one-line summary in a single table.
 * FindHelpTopic() and HelpTopicList() both read that table, so a new topic takes one constant and
 * one row and then shows up in both. Nothing here wraps or formats the texts: they keep the line
 * breaks typed below.
 */
#include "tovra/help_topics.h"

namespace tovra {

namespace {

// Everything between the TEXT marks is literal: quotes, backslashes and parentheses need no
// escapes, and indenting a line to suit the code would change the text. The title follows the
// opening mark directly, or the text would start with an empty line. 'tovra help scripts' has to
// match a name in HelpTopics().
constexpr std::string_view kChains = R"TEXT(Chains

A chain is a list of filters of the module, run one after the other over every frame.
Build it on the command line with -f and -c, in the order you type them:

  -f NAME      adds a filter: its full name ("Remove Frames v1.0.0") or a prefix that
               names one filter only ("remove frames"); 'tovra list' shows them all
  -c CALL      configures the filter added last, as its script line would:
               -c 'Config(4, 1, 5)'; several -c apply one after the other

--script FILE reads the chain from a VirtualDub script first; -f and -c add to it
(see 'tovra help scripts'). 'tovra describe -f NAME -c CALL' prints the settings line
and the script line a filter ends up with, without touching any video.
'tovra configure -i CLIP -f NAME' opens the filter's own dialog over the clip, with a
preview of the chain (it needs a display); OK prints the script line the filter ends
up with, and --script FILE writes it into that script.

Each filter says which pixel formats it takes. When it refuses the one it is given,
tovra stops and names the formats it accepts; --format chooses what the chain is fed,
and --auto-convert lets tovra convert in front of any filter that needs it (a filter
from a script that refuses its format is given 32-bit RGB, as VirtualDub does).

Filters that look ahead (IVTC, for one) hand out their frames later than they get
them; tovra feeds them to the end and every frame comes out in its place. Filters
that change the frame rate (Remove Frames) give a file of the new rate; the summary
line shows frames in and frames out.

Example: undo 3:2 pulldown and drop the repeated picture of every five:
  tovra run -i telecined.mkv -f "ivtc" -f "remove frames" -c 'Config(4, 1, 5)' -o film.mkv
)TEXT";

// The Sound part repeats choices made in tovra/io/audio_streams.cpp and has to change with them:
// FallbackFor() picks FLAC, AAC or 16-bit PCM, and PlanFor() keeps subtitles for Matroska only.
// That --audio FILE runs from its first video frame follows from origin_ there.
constexpr std::string_view kFormats = R"TEXT(Formats

Inputs (-i):
  a video file        anything FFmpeg reads (.mkv, .mp4, .avi, .ts, .dv, ...); the
                      first video stream is used
  -                   YUV4MPEG2 (Y4M) on standard input
  FILE.y4m            a Y4M file
  --raw WxH:FMT[:RATE] headerless raw frames, e.g. --raw 720x480:yuv420p:30000/1001
                      (rate 25 when left out)
  demo:telecine       a 3:2-telecined test film, 720x480 at 30000/1001
  demo:interlaced     an interlaced test clip

Pixel formats the chain can be fed (--format; the default is the input's own, or
the nearest of these):
  xrgb8888 (rgb32)    32-bit RGB, bytes B, G, R, X
  yuyv (yuy2), uyvy   packed 4:2:2
  y8 (gray)           luma only
  yuv444p, yuv422p, yuv420p, yuv411p, yuv410p   planar YCbCr

Outputs (-o), chosen by the file name:
  .mkv, .avi          FFV1 (lossless), or any encoder with --codec
  .mp4                H.264 (libx264, CRF 18), or any encoder with --codec
  .y4m                YUV4MPEG2
  .raw, .yuv, .rgb    headerless frames in the chain's output format
  -                   Y4M on standard output
  null                frames are made and thrown away (for timing)
--codec, --crf, --preset, --codec-opt KEY=VALUE and --threads choose and set the
encoder. Y4M and raw outputs carry the picture only. Rates are written as 30000/1001,
25 or 29.97.

Sound: .mkv, .mp4 and .avi outputs keep every sound stream of a file input, in step
with the filtered picture and cut where it ends (--frames, edit lists). A stream is
copied when the container takes its codec, else encoded again, with a note: FLAC
(lossless) in .mkv, AAC in .mp4, 16-bit PCM in .avi. Subtitle streams go into .mkv.
  --no-audio          leaves the sound out
  --audio FILE        takes the sound from FILE, e.g. the original capture of a Y4M
                      or raw input, in step from FILE's first video frame
)TEXT";

// The doubled backslashes in the sample path are meant to be seen: a raw string keeps both, and
// that is how a script spells one backslash. Reducing them to one, as if this were an ordinary
// literal, would show a wrong script line.
constexpr std::string_view kScripts = R"TEXT(Scripts

tovra reads the filter chain of a VirtualDub script (.vcf, .vdscript or a saved
processing settings file) with --script FILE:

  VirtualDub.video.filters.Clear();
  VirtualDub.video.filters.Add("Remove Frames v1.0.0");
  VirtualDub.video.filters.instance[0].Config(4, 1, 5);

Strings are in double quotes with backslashes doubled ("C:\\film\\seq.txt").
What tovra follows:
  filters.Add(NAME)                    adds a filter, by its name in the module
  instance[N].Config(...)              configures filter N as the filter's own script
                                       line does
  instance[N].SetEnabled(0)            leaves filter N out
  instance[N].SetClipping(l, t, r, b)  cuts the picture filter N is given
  subset.AddRange(...), SetRange(...), SetRangeFrames(...)
                                       cut the source frames and their sound (edit
                                       lists, selections)
  SetFrameRate2(num, den, n)           shows the source at num/den (0, 0: its own
                                       rate) and keeps every n-th frame of the chain
  SetTargetFrameRate(num, den)         keeps every n-th frame when the chain's rate is
                                       n times num/den
Lines that only set VirtualDub's own options (audio, compression, comments) are passed
over with one note; -v lists them. A line that would change the frames but cannot be
followed (a target rate that is not a whole fraction of the chain's) is an error
naming its line; other unknown lines give a warning with their line number. -f and -c
on the command line add filters after the script's. Job lists: 'tovra help jobs'.
)TEXT";

// The paths in script lines have doubled backslashes and the --map arguments single ones. The
// first are script strings; the second are shell words in single quotes, where a backslash stands
// for itself.
constexpr std::string_view kJobs = R"TEXT(Jobs

tovra jobs LIST.jobs runs the waiting jobs of a VirtualDub job list, one after the
other. Each job's script says what it reads and writes:

  VirtualDub.Open(U"C:\\capture\\tape1.avi");   the input
  VirtualDub.SaveAVI(U"C:\\out\\tape1.avi");    the output (SaveCompatibleAVI and
                                                SaveSegmentedAVI too; one file)
  VirtualDub.RunNullVideoPass();                runs the chain, writes nothing

and its other lines are the settings, as --script reads them ('tovra help scripts');
the input's sound comes along as tovra run keeps it.
Outputs are written as .avi (FFV1) unless -o names another extension (-o mkv, -o y4m)
or null. The list's Windows folders are mapped with --map, once for each:

  tovra jobs capture.jobs --map 'C:\capture=/srv/capture' --map 'C:\out=/srv/out'

A Windows path no --map covers fails its job. --all also runs the jobs that are done,
postponed or failed; --dry-run says what would run and runs nothing. A failing job is
reported and the next one runs; a table of each job's frames, time and result ends the
run, and the exit code is 1 when any job failed. The list file is only read.
)TEXT";

}  // namespace

const std::vector<HelpTopic>& HelpTopics() {
  // Made on the first call and const from then on, so pointers to its rows stay good while the
  // program runs. The rows hold views of the constants above, not copies. Their order is the order
  // of the printed list.
  static const std::vector<HelpTopic> topics = {
      {"chains", "building a filter chain with -f, -c and --script", kChains},
      {"formats", "inputs, pixel formats and output files", kFormats},
      {"scripts", "the VirtualDub script lines tovra follows", kScripts},
      {"jobs", "running a VirtualDub job list", kJobs},
  };
  return topics;
}

// Compares the whole word with its case: "jobs" is found, while "Jobs", "job" and an empty name
// give null. The loop goes by reference because the row's address is handed out; a copy would be
// gone on return.
const HelpTopic* FindHelpTopic(std::string_view name) {
  for (const HelpTopic& topic : HelpTopics())
    if (topic.name == name) return &topic;
  return nullptr;
}

std::string HelpTopicList() {
  std::string list = "Help topics (tovra help TOPIC):\n";
  // Names are filled up to ten characters so that the summaries line up: "chains" gets four
  // spaces, "jobs" six. A name may not be longer than ten, because the unsigned subtraction would
  // wrap to a huge count and building the string would throw.
  for (const HelpTopic& topic : HelpTopics())
    list += "  " + std::string(topic.name) + std::string(10 - topic.name.size(), ' ') +
            std::string(topic.summary) + "\n";
  return list;
}

}  // namespace tovra
