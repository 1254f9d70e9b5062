// A shared library whose name looks like a plug-in but that lacks the export.
extern "C" int SomethingElse() { return 0; }
