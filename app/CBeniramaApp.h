#pragma once
// The application object of an interactive run: sets up Qt (fonts, the message-box sink,
// the pixel ratio of the pictures), runs the main window until it closes and ends the
// process. UI thread (the process's main thread).

namespace benirama {

class CBeniramaApp {
public:
    // Runs the editor window; returns the process's exit status. With BENIRAMA_SCREENSHOT
    // set to a path, the window saves a picture of itself there once it is shown and closes
    // (without keeping the song), for looking at the window on machines without a person.
    static int Run(int argc, char** argv);
};

}  // namespace benirama
