// The shared test kit lives in this folder.
