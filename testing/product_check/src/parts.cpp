// Returns the constant 2, with no input and no state.
int Parts() { return 2; }
