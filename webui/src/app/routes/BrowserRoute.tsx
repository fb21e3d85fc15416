// "/browser": the todo browser full-screen, outside the application's providers.
import { BrowserScreen } from '../../features/browser';

export function BrowserRoute() {
  return <BrowserScreen />;
}
