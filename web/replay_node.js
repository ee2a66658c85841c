// Runs before the replay tool's WebAssembly is compiled. A replay spends its whole run in
// one call (the game loop under main), and node first compiles every function with its
// quick baseline compiler, moving a function to optimised code only for later calls: the
// loop would never leave the baseline code and run at about a third of the speed.
// Optimised code from the start costs a few milliseconds of compiling.
require('v8').setFlagsFromString('--no-liftoff');
