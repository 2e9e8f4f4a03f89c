-- A list of pairs {head, tail}, built and reversed.
local l = nil
for i = 0, 99999 do l = {i, l} end
local r = nil
while l do r = {l[1], r}; l = l[2] end
local n = 0
while r do n = n + 1; r = r[2] end
print(n)
