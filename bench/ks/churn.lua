-- Pairs as two-element tables, the lists in an array.
local function build(n)
  local l = false
  for j = 1, n do l = {false, l} end
  return l
end
local slots = {}
for i = 0, 999 do slots[i] = build(1000) end
local seed = 1
for r = 1, 2000 do
  seed = (seed * 75 + 74) % 65537
  slots[seed % 1000] = build(1000)
end
local total = 0
for i = 0, 999 do
  local l = slots[i]
  while l do total = total + 1; l = l[2] end
end
print(total)
