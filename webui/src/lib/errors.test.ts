import { describe, expect, it } from 'vitest';
import { classifyError, errorText } from './errors';

const issues = (...messages: string[]) => JSON.stringify(messages.map((message) => ({ code: 'invalid_format', path: ['domain'], message })), null, 2);

describe('the text a user reads for an error', () => {
  it.each([
    ['a backend input refusal', new Error(issues('Enter a domain such as example.com')), 'Enter a domain such as example.com'],
    ['several refusals, each once', new Error(issues('Min amount is $5', 'Min amount is $5', 'Amounts are in whole cents')), 'Min amount is $5; Amounts are in whole cents'],
    ['an error object as JSON', new Error('{"message":"Billing is down","status":503}'), 'Billing is down'],
    ['JSON without messages stays as it came', new Error('[1,2]'), '[1,2]'],
    ['text that only starts like JSON', new Error('[draft] not saved'), '[draft] not saved'],
    ['a plain message', new Error('Card required'), 'Card required'],
    ['a string', 'Offline', 'Offline'],
    ['an object with a message', { message: issues('Enter a valid e-mail address') }, 'Enter a valid e-mail address'],
    ['anything else', { code: 7 }, '{"code":7}'],
  ])('%s', (_, thrown, text) => expect(errorText(thrown)).toBe(text));
});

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
