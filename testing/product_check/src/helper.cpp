// Returns the constant 1, with no input and no state.
int Helper() { return 1; }
