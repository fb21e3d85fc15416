// Where a prepared request goes by default: the new-todo composer, without typing it out.
import { appNavigate, newTodoPrefillLink } from '../workspace';

export function promptAgent(text: string): void {
  appNavigate(newTodoPrefillLink(text, { animate: false }));
}
