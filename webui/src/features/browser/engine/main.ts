// The bundle entry: the built script is wrapped as the installer function that the panes client
// sends into the page, so this runs each time that function is called.
import { install } from './engine';

install(window);
