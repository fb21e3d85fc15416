import { describe, expect, it } from 'vitest';
import { joinDomainProblem, normalizeJoinDomain } from './joinDomain';

describe('join domains', () => {
  it.each([
    ['gmail.com', true],
    [' @GMail.com. ', true],
    ['outlook.com', true],
    ['proton.me', true],
    ['yahoo.co.uk', true],
    ['company.com', false],
    ['mail.company.com', false],
    ['gmail.company.com', false],
    ['notgmail.com', false],
  ])('%j is refused: %s', (typed, refused) => {
    const problem = joinDomainProblem(normalizeJoinDomain(typed));
    expect(problem !== null).toBe(refused);
    if (problem) expect(problem).toMatch(/is a public mail service: anyone can get an address there and would join this team\. Use your organisation’s own domain/);
  });

  it('keeps the domain as addresses end in it', () => {
    expect(normalizeJoinDomain('  @@Example.COM.. ')).toBe('example.com');
  });
});
