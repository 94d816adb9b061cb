/* The string-table DLL needs one object file besides its resources. */
int corvid_osys_strings_marker = 1;
