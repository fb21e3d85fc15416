// The question a sign-in link asks when it would replace the signed-in account: one at a time,
// answered through the dialog (AccountSwitchQuestion). A second link while one is asked is
// declined, so a flood of links cannot stack questions under the user's click.
import { create } from 'zustand';

export interface AccountSwitch {
  current: string;
  next: string;
  answer(yes: boolean): void;
}

export const useAccountSwitch = create<{ asking: AccountSwitch | null }>()(() => ({ asking: null }));

export function askAccountSwitch(current: string, next: string): Promise<boolean> {
  if (useAccountSwitch.getState().asking) return Promise.resolve(false);
  return new Promise((resolve) => {
    useAccountSwitch.setState({
      asking: {
        current,
        next,
        answer: (yes) => {
          useAccountSwitch.setState({ asking: null });
          resolve(yes);
        },
      },
    });
  });
}
