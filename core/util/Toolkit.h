#pragma once

// The plug-ins live in hosts that are not toolkit applications: the toolkit is started only
// around what needs it (a dialog) and shut down again.
//
// InitToolkit: with an application already running, returns false at once unless allowRestart;
// with cleanUpFirst it shuts that one down and starts afresh. It starts the toolkit with a plain
// application object and, with initialiseApp, runs its initialisation and names it "Tessavox" by
// "Orvalen". Returns false when the toolkit cannot start (here: no display).
bool InitToolkit(bool allowRestart, bool cleanUpFirst, bool initialiseApp);

// Ends the running application and cleans the toolkit up, with its logging suspended meanwhile.
// Always answers true: the toolkit's cleanup reports no failure, and with no application running
// there is nothing to do. Callers need not test it.
bool ShutdownToolkit();
