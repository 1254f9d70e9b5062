// A logger library that loads but lacks the export "Config".
extern "C" __attribute__((visibility("default"))) int NotConfig() { return 0; }
