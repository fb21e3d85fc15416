// Screens load their modules lazily; on a loaded two-core machine the first render can take
// longer than Testing Library's one-second default, so every findBy/waitFor gets more room.
// Tests that succeed return as soon as their element appears.
import { configure } from '@testing-library/react';

configure({ asyncUtilTimeout: 5000 });

// jsdom has no pointer capture; the windows' drags ask for it on every press.
if (typeof Element !== 'undefined' && !Element.prototype.setPointerCapture) {
  Element.prototype.setPointerCapture = () => {};
  Element.prototype.releasePointerCapture = () => {};
  Element.prototype.hasPointerCapture = () => false;
}
