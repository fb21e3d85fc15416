// The signed-in application's frame: sidebar, board header, prompt dock and the main area.
export { AppLayout, type AppLayoutProps, type LayoutPage } from './AppLayout';
export { usePhoneScreen } from './usePhoneScreen';
