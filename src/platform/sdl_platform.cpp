// PLACEHOLDER: the SDL platform is being written.
