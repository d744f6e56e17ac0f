// The source of the target that owns the tests' precompiled headers; GoogleTest's main is its program.
