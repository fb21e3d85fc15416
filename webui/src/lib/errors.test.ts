import { describe, expect, it } from 'vitest';
import { classifyError } from './errors';

describe('classifyError', () => {
  it.each([
    ['a weekly limit', 'Weekly usage limit reached for this plan', 'Weekly Usage Limit Reached', 'Weekly usage limit reached for this plan', 'warning', 'Add Credits'],
    ['a session limit, any case', 'USAGE LIMIT REACHED', 'Session Usage Limit Reached', 'USAGE LIMIT REACHED', 'warning', 'Add Credits'],
    ['a balance', 'Insufficient balance: 0.00', 'Insufficient Balance', 'Please add funds to your account to continue using AI features.', 'warning', 'Add Funds'],
    ['funds', 'Please add funds', 'Insufficient Balance', 'Please add funds to your account to continue using AI features.', 'warning', 'Add Funds'],
    [
      'a todo denied',
      'Access denied for todoId t1',
      'TODO chat not found',
      'This TODO chat is not available to you. If someone shared this link with you, please ask them to check the sharing settings of their project.',
      'info',
      null,
    ],
    ['access denied', 'Access denied', 'Access Denied', "You don't have permission to access this resource. Please check with the project owner.", 'warning', null],
    ['a permission', 'no permission for project', 'Access Denied', "You don't have permission to access this resource. Please check with the project owner.", 'warning', null],
    // The first match wins: a limit message that also mentions a permission is a limit.
    ['the first match', 'usage limit reached (permission)', 'Session Usage Limit Reached', 'usage limit reached (permission)', 'warning', 'Add Credits'],
    ['anything else', 'socket closed', 'Something went wrong', 'socket closed', 'error', null],
  ])('%s', (_name, text, title, message, kind, action) => {
    const c = classifyError(text);
    expect([c.title, c.message, c.kind, c.action?.label ?? null]).toEqual([title, message, kind, action]);
    if (c.action) expect(c.action.to).toBe('/billing');
    expect(c.icon).toBe({ warning: 'alert-triangle', info: 'info', error: 'alert-circle' }[kind]);
  });
});
